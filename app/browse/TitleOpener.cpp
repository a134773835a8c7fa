/*
 * Fetches ahead what a movie or series page shows first, and builds player requests for live
 * channels. `prepare` starts `prepareTask` and emits `prepared` after it; the task awaits the
 * title's details, then passes their backdrop and year or stills to `warmMovie` or `warmSeries`.
 * Those run their parts side by side, and `prepareTask` waits for them under one common limit. The
 * opener can be destroyed during any wait, so the coroutines hold it in a QPointer and test that
 * before going on.
 */
#include "browse/TitleOpener.h"

#include "parts/TitleGridModel.h"
#include "catalog/CatalogStore.h"
#include "library/ProgressStore.h"
#include "playback/PlayerRequest.h"
#include "settings/ParentalLock.h"
#include "text/Metadata.h"
#include "text/TitleDetails.h"
#include "text/TitleSearch.h"
#include "text/TitleText.h"
#include "base/Timeouts.h"

#include "base/Logging.h"

#include <QCoroFuture>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

/// Awaits tasks that are already running, so they run together.
QCoro::Task<void> awaitAll(QCoro::Task<void> first, QCoro::Task<void> second)
{
    // QCoro tasks start running when created, so waiting in turn costs the longer time, not the
    // sum: tasks of 1 s and 2 s are both done after 2 s. If the first throws, the second is not
    // awaited.
    co_await std::move(first);
    co_await std::move(second);
}

// A finished task, the starting value of `warming`, so `prepareTask` has something to await when
// there is nothing to warm.
QCoro::Task<void> nothing()
{
    co_return;
}

} // namespace

TitleOpener::TitleOpener(QObject *parent)
    : QObject(parent)
{
}

void TitleOpener::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

bool TitleOpener::isItem(const QVariant &item)
{
    return item.canConvert<CatalogItem>() && !item.value<CatalogItem>().isNull();
}

CatalogKind TitleOpener::kindOf(const QVariant &item)
{
    // A real channel also gives canais, so only `isItem` can tell a channel from something that is
    // no item.
    return isItem(item) ? item.value<CatalogItem>().kind() : CatalogKind::canais;
}

QVariant TitleOpener::liveRequest(const QVariant &item) const
{
    const CatalogItem channel = item.value<CatalogItem>();
    if (!m_scope || channel.isNull() || channel.kind() != CatalogKind::canais)
        return {};
    return QVariant::fromValue(PlayerRequest::forLiveChannel(channel, m_scope->credentials()));
}

void TitleOpener::prepare(const QVariant &item)
{
    QPointer<TitleOpener> self(this);
    // The continuation also runs when `prepareTask` returns early, so a null item or a missing
    // scope still leads to `prepared`.
    prepareTask(item.value<CatalogItem>()).then([self] {
        if (self)
            Q_EMIT self->prepared();
    });
}

// The item is taken by value, so the coroutine's own copy lasts through its suspensions.
QCoro::Task<void> TitleOpener::prepareTask(CatalogItem item)
{
    QPointer<TitleOpener> self(this);
    QPointer<TitleDetailsService> service = m_scope ? m_scope->titleDetails() : nullptr;
    // Leaves before `m_busy` is raised, so `busyChanged` is not emitted for a call with nothing to
    // do.
    if (item.isNull() || !service)
        co_return;
    m_busy = true;
    Q_EMIT busyChanged();

    QCoro::Task<void> warming = nothing();
    // The details have to come first, since the backdrop address and the year are taken from them.
    // This wait is outside `m_limit`, which covers the warming only.
    if (item.kind() == CatalogKind::filmes) {
        auto fetching = service->movieDetails(item.id());
        const TitleDetails details = co_await std::move(fetching);
        if (self)
            warming = warmMovie(item, details.backdrop.value_or(QString()), details.year.value_or(QString()));
    } else if (item.kind() == CatalogKind::series) {
        // A failure leaves `warming` as the finished task, so the function still reaches its end
        // and clears `m_busy`.
        try {
            auto fetching = service->seriesInfo(item.id());
            const SeriesInfo info = co_await std::move(fetching);
            if (self) {
                // The stills of the season the page opens on: the one watched last, else the first.
                const std::optional<Episode> last =
                    ProgressStore::lastWatched(info.episodes, ProgressStore::instance().progressMap());
                // If the last watched episode is in season 3 this is 3; without progress it is the
                // season of the first listed episode, and 0 for an empty list, which then yields
                // no stills.
                const int season = last ? last->season : (info.episodes.isEmpty() ? 0 : info.episodes.first().season);
                QList<CoverRequest> stills;
                for (const Episode &episode : info.episodes) {
                    if (episode.season == season && episode.still && !isPlaceholderImage(*episode.still))
                        stills.append({*episode.still, 400});
                }
                warming = warmSeries(info.details.backdrop.value_or(QString()), std::move(stills));
            }
        } catch (const std::exception &failure) {
            // The page asks again and shows its own error.
            qCWarning(lcBrowse).noquote() << u"erro: "_s + QString::fromUtf8(failure.what());
        }
    }
    if (!self)
        co_return;
    // One limit over all the warming, because the inner steps can add up: 2 s for the similar
    // titles plus covers with their own 2.5 s could take 4.5 s, but the wait here ends at 2.5 s.
    co_await withTimeout(std::move(warming), m_limit);
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT busyChanged();
}

QCoro::Task<void> TitleOpener::warmMovie(CatalogItem item, QString backdrop, QString year)
{
    QPointer<TitleOpener> self(this);
    QPointer<AppScope> scope = m_scope;
    const auto limit = m_limit;
    QList<CoverRequest> backdrops;
    backdrops.append(CoverRequest{backdrop, 1280});
    // Created before the similar titles are asked for, so both run at the same time.
    auto backdropTask = CoverPipeline::instance().warmUp(std::move(backdrops), limit, QPointer<QObject>(this));
    // The lambda captures nothing and gets all it needs as parameters. The closure is a temporary
    // that is gone after this statement, while the coroutine runs on; captures would die with it,
    // but parameters live in the coroutine's frame.
    auto similar = [](QPointer<TitleOpener> self, QPointer<AppScope> scope, CatalogItem item, QString year,
                      std::chrono::milliseconds limit) -> QCoro::Task<void> {
        // The answer is not read here; awaiting it puts it ahead of the call to `similarForMovie`.
        auto asking = MetadataService::instance().similarTitles(stripYearSuffix(item.name()), year);
        co_await std::move(asking);
        if (!self || !scope || !scope->store())
            co_return;
        // A movie list that is not loaded becomes an empty Catalog, so the steps below run on zero
        // rows.
        Catalog movies = scope->store()->loaded(CatalogKind::filmes).value_or(Catalog());
        // The match-key index is built on a worker thread: waiting for it keeps the window drawing.
        QFuture<void> indexed = prepareCatalogIndexes(movies);
        co_await indexed;
        if (!self)
            co_return;
        // Only the year is filled in; the other details keep their defaults.
        TitleDetails details;
        if (!year.isEmpty())
            details.year = year;
        // The last argument is true while the parental lock is closed.
        const QList<CatalogItem> titles =
            similarForMovie(item, details, movies, !ParentalLock::instance().isUnlocked());
        QList<CoverRequest> covers;
        // With 20 titles, 8 covers are requested; with 5, all 5, since `mid` stops at the end of
        // the list.
        for (const CatalogItem &title : titles.mid(0, TitleOpener::similarCoversAhead))
            covers.append({title.icon().value_or(QString()), 300});
        co_await CoverPipeline::instance().warmUp(std::move(covers), limit, QPointer<QObject>(self.data()));
    }(self, scope, item, year, limit);
    co_await awaitAll(std::move(backdropTask), std::move(similar));
}

QCoro::Task<void> TitleOpener::warmSeries(QString backdrop, QList<CoverRequest> stills)
{
    QList<CoverRequest> backdrops;
    backdrops.append(CoverRequest{backdrop, 1280});
    // Both tasks exist before either is awaited, so the stills do not wait for the backdrop.
    auto backdropTask = CoverPipeline::instance().warmUp(std::move(backdrops), m_limit, QPointer<QObject>(this));
    auto stillsTask = CoverPipeline::instance().warmUp(std::move(stills), m_limit, QPointer<QObject>(this));
    co_await awaitAll(std::move(backdropTask), std::move(stillsTask));
}
