#include "core/CatalogPreparation.h"

#include "catalog/CatalogStore.h"
#include "core/AppRoot.h"
#include "core/Timeouts.h"
#include "ui/AssetPreload.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<bool> loads(QCoro::Task<Catalog> task)
{
    try {
        co_await std::move(task);
        co_return true;
    } catch (const std::exception &error) {
        qWarning().noquote() << u"[catalogo] preparation:"_s << QString::fromUtf8(error.what());
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<void> warmUp(QPointer<QObject> context)
{
    co_await preloadAssets(context);
}

QCoro::Task<void> prepare(QPointer<CatalogPreparation> self, QPointer<CatalogStore> store, int *failed)
{
    if (store) {
        auto live = loads(store->fetchCatalog(CatalogKind::canais));
        auto movies = loads(store->fetchCatalog(CatalogKind::filmes));
        auto series = loads(store->fetchCatalog(CatalogKind::series));
        const bool ok = (co_await std::move(live)) & (co_await std::move(movies)) & (co_await std::move(series));
        if (!self)
            co_return;
        if (!ok)
            *failed = 1;
        if (ok)
            co_await withTimeout(warmUp(self.data()), CatalogPreparation::warmUpLimit);
    }
    if (self)
        Q_EMIT self->finished();
}

} // namespace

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
        qInfo().noquote() << u"[shell] preparing the catalogs"_s;
        prepare(this, m_scope->store(), &m_failed);
    }
}
