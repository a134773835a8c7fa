#pragma once

#include "base/ServerCredentials.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "core/AppRoot.h"

/// The "DNS do servidor" panel: the account's addresses as "Principal", "Reserva 1", ... with the one
/// in use marked, and the switch to another one (saved, then every section reloads from it).
class ServerPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QStringList labels READ labels NOTIFY scopeChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY scopeChanged)
    Q_PROPERTY(bool changing READ changing NOTIFY changingChanged)

public:
    explicit ServerPanelModel(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    QStringList labels() const;
    int currentIndex() const { return m_credentials.currentIndex(); }
    bool changing() const { return m_changing; }

    /// The current row closes the panel; another row saves the new address and hands the new
    /// credentials to the root (then `switched`). Ignored while a switch runs.
    Q_INVOKABLE void choose(int index);

Q_SIGNALS:
    void scopeChanged();
    void changingChanged();
    void closeRequested();
    /// The new credentials are in force; the main screen rebuilds its sections.
    void switched();

private:
    QPointer<AppScope> m_scope;
    ServerCredentials m_credentials;
    bool m_changing = false;
};
