#pragma once

#include "core/AppRoot.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// TEMPORARY, until the live TV screen and the movie and series browsers exist: opens the player on
/// the first channel, movie or series episode of the signed-in account's catalogs, from the section
/// placeholders. Goes away with them.
class PlaceholderPlayback : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit PlaceholderPlayback(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    bool busy() const { return m_busy; }

    /// Section 1 (channels), 2 (movies) or 3 (series): emits `requestReady` with a PlayerRequest,
    /// or `failed`.
    Q_INVOKABLE void openFirst(int section);

Q_SIGNALS:
    void scopeChanged();
    void busyChanged();
    void requestReady(const QVariant &request);
    void failed(const QString &message);

private:
    QCoro::Task<void> open(int section);
    void setBusy(bool busy);

    QPointer<AppScope> m_scope;
    bool m_busy = false;
};
