/*
 * Takes a series page from opening to playback. `startTask` gets the episodes and details,
 * `setInfo` publishes them through the navigator and the facts, and `showProgress` then matches
 * the stored progress against them, again at each change of the progress store. Scope and item
 * have to be set before the start. `m_jumpAtNextSave` carries one pending season jump from
 * `loadProgress` to the next store change, unless the user picks another season first. The
 * button's label and its player request both derive from the last watched episode, so they agree.
 */
#include "browse/SeriesDetailController.h"

#include "library/FavouritesStore.h"
#include "playback/PlayerRequest.h"
#include "text/TitleText.h"
#include "ui/CoverPipeline.h"

#include "base/Logging.h"

#include <utility>
#include <QDebug>

using namespace Qt::StringLiterals;

SeriesDetailController::SeriesDetailController(QObject *parent)
    : QObject(parent)
    , m_facts(new DetailFactModel(this))
    , m_navigator(new EpisodeNavigator(this))
{
    // The store is shared by the whole program, so this also fires for changes made elsewhere or
    // to other titles; QML then simply reads `isFavourite` again.
    connect(&FavouritesStore::instance(), &FavouritesStore::changed, this, &SeriesDetailController::favouriteChanged);
}

void SeriesDetailController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

void SeriesDetailController::setItem(const CatalogItem &item)
{
    // The name is compared on its own as well, so an item that counts as equal but has a new name
    // still refreshes the title.
    if (item == m_item && item.name() == m_item.name())
        return;
    m_item = item;
    updateFacts();
    Q_EMIT itemChanged();
    // The favourite state depends on the item, so it can change here without any change in the
    // store.
    Q_EMIT favouriteChanged();
}

void SeriesDetailController::setItemValue(const QVariant &item)
{
    setItem(item.value<CatalogItem>());
}

QString SeriesDetailController::title() const
{
    return stripYearSuffix(m_item.name());
}

const QList<Episode> &SeriesDetailController::episodes() const
{
    return m_navigator->episodes();
}

bool SeriesDetailController::isFavourite() const
{
    return !m_item.isNull() && FavouritesStore::instance().isFavourite(m_item);
}

std::optional<Episode> SeriesDetailController::lastWatched() const
{
    return ProgressStore::lastWatched(episodes(), m_progress);
}

std::optional<Episode> SeriesDetailController::playTarget() const
{
    // The choice falls through three steps: the episode watched last, the first listed episode of
    // the season on show, then the first episode of all. With no progress and season 2 on show,
    // the first entry with season 2 wins, even if season 1 is listed before it.
    if (std::optional<Episode> last = lastWatched())
        return last;
    for (const Episode &episode : episodes()) {
        if (episode.season == m_navigator->season())
            return episode;
    }
    if (!episodes().isEmpty())
        return episodes().constFirst();
    return std::nullopt;
}

QString SeriesDetailController::playLabel() const
{
    if (const std::optional<Episode> last = lastWatched())
        return u"Continuar T%1 E%2"_s.arg(last->season).arg(last->episodeNumber);
    return playTarget() ? u"Assistir"_s : QString();
}

void SeriesDetailController::start()
{
    startTask();
}

QCoro::Task<void> SeriesDetailController::startTask()
{
    // `m_started` is set only after these checks, so a call made too early has no effect and can
    // be repeated once scope and item are there.
    if (m_started || m_item.isNull() || !m_scope || !m_scope->titleDetails())
        co_return;
    // Set before the first suspension, so a second call during the fetch returns at once and the
    // progress signal is not connected twice.
    m_started = true;
    // Progress saved while an episode plays moves the bars on this page behind the player.
    connect(&ProgressStore::instance(), &ProgressStore::progressRevisionChanged, this,
            [this] { showProgress(std::exchange(m_jumpAtNextSave, false)); });

    TitleDetailsService *service = m_scope->titleDetails();
    // Details in memory are shown without suspending and without the backdrop wait below.
    if (const std::optional<SeriesInfo> known = service->knownSeriesInfo(m_item.id())) {
        setInfo(known->episodes, known->details);
        showProgress(true);
        co_return;
    }
    // The page can be destroyed while this coroutine is suspended, so members are touched after a
    // `co_await` only once `self` has been tested, in the catch block too.
    QPointer<SeriesDetailController> self(this);
    SeriesInfo info;
    try {
        auto fetching = service->seriesInfo(m_item.id());
        info = co_await std::move(fetching);
    } catch (const std::exception &failure) {
        if (!self)
            co_return;
        qCWarning(lcBrowse).noquote() << u"erro: "_s + QString::fromUtf8(failure.what());
        m_error = u"Falha ao carregar episódios."_s;
        Q_EMIT episodesChanged();
        co_return;
    }
    if (!self)
        co_return;
    // The backdrop is warmed before `setInfo` publishes its address, so the page does not bind to
    // an image that nobody has asked for yet.
    if (info.details.backdrop) {
        QList<CoverRequest> backdrop;
        backdrop.append(CoverRequest{*info.details.backdrop, 1280});
        co_await CoverPipeline::instance().warmUp(std::move(backdrop), m_backdropWarmUp,
                                                  QPointer<QObject>(this));
        if (!self)
            co_return;
    }
    setInfo(info.episodes, info.details);
    showProgress(true);
}

void SeriesDetailController::setInfo(const QList<Episode> &episodes, const TitleDetails &details)
{
    // The order matters: `updateFacts` counts seasons only when this flag is set, and it reads the
    // episodes back from the navigator.
    m_episodesKnown = true;
    m_details = details;
    m_navigator->setEpisodes(episodes);
    updateFacts();
    Q_EMIT episodesChanged();
    // Opens on the season of the first listed episode, or 0 for an empty list; `showProgress` may
    // move on from there.
    m_navigator->showSeason(episodes.isEmpty() ? 0 : episodes.constFirst().season);
}

void SeriesDetailController::updateFacts()
{
    // Stays empty until the episodes are known, so the facts are not given a count of 0 seasons
    // meanwhile.
    std::optional<int> seasonCount;
    if (m_episodesKnown)
        seasonCount = int(SeasonChipModel::seasonsOf(episodes()).size());
    m_facts->setFacts(DetailFactModel::factsOf(CatalogKind::series, m_details, m_item, seasonCount));
}

void SeriesDetailController::loadProgress(bool jumpToLastSeason)
{
    // Set before the immediate jump and kept for the next store change, where the handler in
    // `startTask` takes and clears it with `std::exchange`. One call therefore gives at most one
    // later jump.
    m_jumpAtNextSave = jumpToLastSeason;
    showProgress(jumpToLastSeason);
}

void SeriesDetailController::showProgress(bool jumpToLastSeason)
{
    // Refreshed first, because `lastWatched` reads `m_progress`.
    m_progress = ProgressStore::instance().progressMap();
    const std::optional<Episode> last = lastWatched();
    m_navigator->setProgress(m_progress, last ? last->id : QString());
    Q_EMIT progressChanged();
    if (!m_episodesKnown)
        return;
    // With season 1 on show and the last watched episode in season 3, the page moves to 3; if the
    // season already matches, the navigator is left alone.
    if (jumpToLastSeason && last && last->season != m_navigator->season())
        m_navigator->showSeason(last->season);
    // Read after the possible jump, so the stills fetched below are those outside the season
    // finally shown.
    const int season = m_navigator->season();
    qCInfo(lcBrowse).noquote() << u"series page: %1, season %2, %3"_s.arg(title()).arg(season).arg(playLabel());
    // Done once per controller; later progress changes come through here too and must not start
    // the fetch again.
    if (!m_otherStillsFetched) {
        m_otherStillsFetched = true;
        m_navigator->warmUp(m_navigator->stillsBesides(season), otherStillsWarmUp);
    }
}

void SeriesDetailController::selectSeason(int season)
{
    selectSeasonTask(season);
}

QCoro::Task<void> SeriesDetailController::selectSeasonTask(int season)
{
    // Choosing the season already on show returns before the next line, so it does not cancel a
    // pending jump.
    if (m_navigator->showsOnly(season))
        co_return;
    m_jumpAtNextSave = false;
    co_await m_navigator->chooseSeasonTask(season);
}

QVariant SeriesDetailController::requestFor(const Episode &episode) const
{
    if (!m_scope)
        return {};
    // The position is read from the store at the time of the request, not from the `m_progress`
    // snapshot.
    const int start = ProgressStore::instance().positionOf(ProgressStore::episodeKey(episode.id));
    return QVariant::fromValue(PlayerRequest::forEpisode(episode, title(), m_item.id(), poster(),
                                                         m_scope->credentials(), start));
}

QVariant SeriesDetailController::playTargetRequest() const
{
    const std::optional<Episode> target = playTarget();
    return target ? requestFor(*target) : QVariant();
}

QVariant SeriesDetailController::episodeRequest(const QString &episodeId) const
{
    // An id that is not in the list gives an invalid variant.
    for (const Episode &episode : episodes()) {
        if (episode.id == episodeId)
            return requestFor(episode);
    }
    return {};
}

void SeriesDetailController::toggleFavourite()
{
    if (!m_item.isNull())
        FavouritesStore::instance().toggle(m_item);
}
