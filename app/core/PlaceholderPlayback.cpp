/*
 * Opens the player on the first entry of a catalog. openFirst checks the state and the section,
 * then open runs as a coroutine: it loads the catalog, for a series also its episodes, and builds
 * a PlayerRequest. Each run ends in requestReady or failed, unless the object is destroyed
 * meanwhile. The busy flag spans the whole run and keeps a second one from starting.
 */
#include "core/PlaceholderPlayback.h"

#include "base/Logging.h"
#include "catalog/CatalogStore.h"
#include "library/ProgressStore.h"
#include "playback/PlayerRequest.h"
#include "text/TitleDetails.h"

#include <QDebug>

using namespace Qt::StringLiterals;

PlaceholderPlayback::PlaceholderPlayback(QObject *parent)
    : QObject(parent)
{
}

void PlaceholderPlayback::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

void PlaceholderPlayback::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void PlaceholderPlayback::openFirst(int section)
{
    // open dereferences m_scope at once and takes any section other than 1 and 2 for series, so
    // both are checked here.
    if (m_busy || !m_scope || section < 1 || section > 3)
        return;
    open(section);
}

QCoro::Task<void> PlaceholderPlayback::open(int section)
{
    QPointer<PlaceholderPlayback> self(this);
    QPointer<CatalogStore> store = m_scope->store();
    QPointer<TitleDetailsService> details = m_scope->titleDetails();
    // Taken before the first suspension, so the request is built for the account that was current
    // at the start even if the scope changes during loading.
    const ServerCredentials credentials = m_scope->credentials();
    const CatalogKind kind = section == 1 ? CatalogKind::canais : section == 2 ? CatalogKind::filmes : CatalogKind::series;
    setBusy(true);

    QVariant request;
    QString failure;
    // Each path through this block fills either `request` or `failure`; an exception leaves
    // `request` invalid, and that picks the signal at the end.
    try {
        auto loading = store->fetchCatalog(kind);
        const Catalog catalog = co_await std::move(loading);
        if (catalog.isEmpty()) {
            failure = u"O catálogo está vazio."_s;
        } else if (kind == CatalogKind::canais) {
            request = QVariant::fromValue(PlayerRequest::forLiveChannel(catalog.item(0), credentials));
        } else if (kind == CatalogKind::filmes) {
            const CatalogItem movie = catalog.item(0);
            const int start = ProgressStore::instance().positionOf(movie.key());
            request = QVariant::fromValue(PlayerRequest::forMovie(movie, credentials, start));
        } else {
            const CatalogItem series = catalog.item(0);
            auto asking = details->seriesInfo(series.id());
            const SeriesInfo info = co_await std::move(asking);
            if (info.episodes.isEmpty()) {
                failure = u"A série não tem episódios."_s;
            } else {
                const Episode &first = info.episodes.constFirst();
                const int start = ProgressStore::instance().positionOf(ProgressStore::episodeKey(first.id));
                request = QVariant::fromValue(PlayerRequest::forEpisode(first, series.name(), series.id(),
                                                                        series.icon().value_or(QString()),
                                                                        credentials, start));
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcShell).noquote() << u"the placeholder could not open the player:"_s << QString::fromUtf8(error.what());
        failure = u"Não foi possível carregar agora."_s;
    }
    if (!self)
        co_return;
    // Cleared before the result is announced, so a handler can call openFirst again straight away.
    self->setBusy(false);
    if (request.isValid())
        Q_EMIT self->requestReady(request);
    else
        Q_EMIT self->failed(failure);
}
