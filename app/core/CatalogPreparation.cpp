/*
 * Runs the catalog preparation once per object, started by the first non-null scope; later scopes
 * only change the property. A failed catalog skips the warm-up, but `finished` still follows as
 * long as the object lives.
 */
#include "core/CatalogPreparation.h"

#include "base/Logging.h"
#include "catalog/CatalogStore.h"
#include "core/AppRoot.h"
#include "base/Timeouts.h"
#include "home/HomeController.h"
#include "ui/AssetPreload.h"

#include <QDebug>

using namespace Qt::StringLiterals;

CatalogPreparation::CatalogPreparation(QObject *parent)
    : QObject(parent)
{
}

void CatalogPreparation::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
    if (!m_started && m_scope) {
        m_started = true;
        qCInfo(lcShell).noquote() << u"preparing the catalogs"_s;
        prepare(m_scope->store());
    }
}

QCoro::Task<void> CatalogPreparation::prepare(QPointer<CatalogStore> store)
{
    QPointer<CatalogPreparation> self(this);
    if (store) {
        auto loading = store->fetchAll();
        const int failed = co_await std::move(loading);
        if (!self)
            co_return;
        m_failed = failed;
        if (failed == 0) {
            // The home page's first content and the interface's pictures, together, under one limit.
            auto home = HomeController::prepareForShell(m_scope);
            auto assets = preloadAssets(this);
            // Both tasks are already running when they get here, so awaiting them in turn adds no
            // time: 1 s and 2 s of work end after 2 s, not 3.
            auto both = [](QCoro::Task<void> first, QCoro::Task<void> second) -> QCoro::Task<void> {
                co_await std::move(first);
                co_await std::move(second);
            }(std::move(home), std::move(assets));
            co_await withTimeout(std::move(both), warmUpLimit);
        }
    }
    if (self)
        Q_EMIT finished();
}
