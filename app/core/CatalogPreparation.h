#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

#include "core/AppRoot.h"

class CatalogStore;

/// The catalog preparation after every sign-in and start: the three catalogs load at once, then the
/// home warm-up and the asset pre-loading run for at most 2.5 s, then `finished` — whether anything
/// failed or not (a failed catalog is loaded again by the section that needs it).
class CatalogPreparation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    static constexpr std::chrono::milliseconds warmUpLimit{2500};

    explicit CatalogPreparation(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    /// Setting the scope the first time starts the preparation.
    void setScope(AppScope *scope);

    /// How many of the three catalogs failed (for diagnostics and tests).
    int failedCatalogs() const { return m_failed; }

Q_SIGNALS:
    void scopeChanged();
    void finished();

private:
    QCoro::Task<void> prepare(QPointer<CatalogStore> store);

    QPointer<AppScope> m_scope;
    bool m_started = false;
    int m_failed = 0;
};
