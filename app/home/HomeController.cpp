/*
 * Loads an account's film and series catalogs and turns them into what the home page's models
 * show: hero slides, titles in progress and two ranked rows. start() either takes a result that
 * prepareForShell() left in a process-wide slot or runs loadTask(); both ways end in adopt(),
 * which builds the lists, and startBackgroundWork(), which waits before heavier jobs. The work is
 * made of coroutines that can outlive the page, so they hold the account and controller through
 * QPointer and compare a generation number after waiting. Hero pictures and details are fetched by
 * heroPrefetch() and read back from shared caches by slideFor(), which itself never waits.
 */
#include "home/HomeController.h"

#include "base/Logging.h"
#include "base/Timeouts.h"
#include "parts/BrowserStart.h"
#include "parts/DetailFactModel.h"
#include "catalog/CatalogStore.h"
#include "home/HomeRules.h"
#include "home/StreamingProviders.h"
#include "playback/PlayerRequest.h"
#include "settings/ParentalLock.h"
#include "text/Metadata.h"
#include "text/TitleDetails.h"
#include "text/TitleText.h"
#include "ui/CoverPipeline.h"
#include "ui/UiImageProviders.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Besides being shown, a non-empty error tells start() that a load has already failed, so this
// text must not become empty.
const QString loadFailure = u"Não foi possível baixar a lista do provedor."_s;

/// Hero title logos by favourite key: "" when the title has none. Kept for the process.
QHash<QString, QString> &logoMap()
{
    // Shared by all controllers: heroPrefetch() writes it and slideFor() reads it, so a logo found
    // during the preparation is there when the page builds its slides.
    static QHash<QString, QString> map;
    return map;
}

/// What the catalog preparation loaded for a scope's home page, taken once.
struct PreparedHome
{
    // Becomes null when the account is destroyed, which is how start() recognises a result that no
    // page can take.
    QPointer<AppScope> scope;
    Catalog movies;
    Catalog series;
};

// Holds one result at most: prepareForShell() clears and fills it, start() empties it.
std::optional<PreparedHome> &preparedHome()
{
    static std::optional<PreparedHome> prepared;
    return prepared;
}

// QCoro tasks start running when they are created, so both are already under way here. Awaiting
// them in turn lasts as long as the slower one, not the sum of the two.
QCoro::Task<void> awaitBoth(QCoro::Task<void> first, QCoro::Task<void> second)
{
    co_await std::move(first);
    co_await std::move(second);
}

// Keeps one request per row, in row order; a title without a cover gives an empty address rather
// than being left out.
QList<CoverRequest> firstCovers(const Catalog &catalog, const QList<quint32> &rows, int width)
{
    QList<CoverRequest> covers;
    for (const quint32 row : rows) {
        const auto icon = catalog.iconUtf8(row);
        covers.append({icon ? QString::fromUtf8(*icon) : QString(), width});
    }
    return covers;
}

} // namespace

HomeController::HomeController(QObject *parent)
    : QObject(parent)
    , m_heroes(new HeroSlideModel(this))
    , m_continue(new ContinueCardModel(this))
    , m_recentMovies(new TitleGridModel(this))
    , m_recentSeries(new TitleGridModel(this))
    , m_providers(new StreamingProviderModel(this))
{
    // Saved progress can change at any time, also before the catalogs are there, so this
    // connection has no loaded check, unlike the next one.
    connect(&ProgressStore::instance(), &ProgressStore::progressRevisionChanged, this, &HomeController::refreshContinue);
    connect(&ParentalLock::instance(), &ParentalLock::changed, this, [this] {
        // Before the catalogs arrive there is nothing to filter again; adopt() reads the lock's
        // state when it builds the lists.
        if (isLoaded())
            rebuildLists();
    });
}

HomeController::~HomeController() = default;

void HomeController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
    // Completes a start() that came before the account. Without an earlier start(), setting the
    // account loads nothing.
    if (m_startWanted && m_scope)
        start();
}

bool HomeController::hideAdult() const
{
    return !ParentalLock::instance().isUnlocked();
}

bool HomeController::hasPrepared(const AppScope *scope)
{
    const auto &prepared = preparedHome();
    // The null check on the argument matters: a prepared result whose account is gone also holds
    // null, and would otherwise match a null scope.
    return prepared && scope && prepared->scope == scope;
}

void HomeController::start()
{
    // The shell may build the page before the account's services exist: it starts once they do.
    m_startWanted = true;
    if (!m_scope)
        return;
    // Makes repeated calls harmless while a load runs or after one succeeded. A failed load is not
    // repeated from here either; load() is the way to try again, as it clears the error.
    if (isLoaded() || !m_error.isEmpty() || m_loading)
        return;
    auto &prepared = preparedHome();
    if (prepared && !prepared->scope)
        prepared.reset(); // its account is gone: no page will take it
    // A result prepared for another living account stays in the slot, and this page loads for
    // itself.
    if (prepared && prepared->scope == m_scope) {
        // Copied out before the reset, which destroys the stored catalogs.
        const PreparedHome taken = *prepared;
        prepared.reset();
        qCInfo(lcHome).noquote() << u"taking the prepared home page"_s;
        adopt(taken.movies, taken.series);
        startBackgroundWork();
        return;
    }
    load();
}

void HomeController::load()
{
    // The returned task is dropped on purpose: a QCoro coroutine keeps running without its task
    // object, so loadTask() must guard itself against the controller's end.
    loadTask();
}

// Reports failure through `ok` instead of throwing, so callers have one thing to check. A missing
// account or store gives the same answer as a failed fetch.
QCoro::Task<HomeController::Loaded> HomeController::loadSteps(QPointer<AppScope> scope)
{
    Loaded loaded;
    QPointer<CatalogStore> store = scope ? scope->store() : nullptr;
    if (!store)
        co_return loaded;
    try {
        // Both fetches are created before the first wait, so they overlap. Awaiting each one where
        // it is created would run them one after the other.
        auto moviesTask = store->fetchCatalog(CatalogKind::filmes, false);
        auto seriesTask = store->fetchCatalog(CatalogKind::series, false);
        loaded.movies = co_await std::move(moviesTask);
        loaded.series = co_await std::move(seriesTask);
    } catch (const std::exception &failure) {
        qCWarning(lcHome).noquote() << u"erro: "_s + QString::fromUtf8(failure.what());
        co_return loaded;
    }
    // The account may have been destroyed during the waits; its catalogs then count as not loaded.
    loaded.ok = scope != nullptr;
    co_return loaded;
}

// Static and given its data by value, because it runs for the preparation too, when no controller
// exists, and its parameters must last across the waits.
QCoro::Task<void> HomeController::warmFirstPictures(QPointer<AppScope> scope, Loaded loaded,
                                                    std::chrono::milliseconds limit)
{
    const bool hide = !ParentalLock::instance().isUnlocked();
    const QList<ProgressEntry> entries = HomeRules::visibleContinueEntries(
        ProgressStore::instance().continueEntries(), loaded.movies, loaded.series, hide);
    const QList<CatalogItem> heroes = HomeRules::heroList(loaded.movies, loaded.series, hide);

    QList<CoverRequest> covers;
    // The pictures are requested at the widths the constants give: 520 for the first 6 cards in
    // progress, 260 for the 8 newest rows of each catalog.
    for (const ProgressEntry &entry : entries.mid(0, continueCoversAhead))
        covers.append({entry.cover.value_or(QString()), continueCoverWidth});
    covers += firstCovers(loaded.movies, HomeRules::newestRows(loaded.movies, recentCoversAhead, hide), recentCoverWidth);
    covers += firstCovers(loaded.series, HomeRules::newestRows(loaded.series, recentCoversAhead, hide), recentCoverWidth);

    // The rank numerals of the two "added" rows, on worker threads meanwhile: building the page would
    // otherwise decode them one after the other on the interface thread.
    const qsizetype ranks = std::max(HomeRules::newestRows(loaded.movies, HomeRules::rankedSize, hide).size(),
                                     HomeRules::newestRows(loaded.series, HomeRules::rankedSize, hide).size());
    QStringList numerals;
    for (qsizetype rank = 1; rank <= ranks; ++rank)
        numerals.append(u"numeros/n%1.png"_s.arg(rank));
    startDecodingAssets(numerals);

    // With no hero titles a null item is passed, and heroPrefetch() ends at once. The hero and the
    // covers are then fetched side by side under the same limit.
    auto hero = heroPrefetch(scope, heroes.isEmpty() ? CatalogItem() : heroes.first());
    auto warming = CoverPipeline::instance().warmUp(std::move(covers), limit);
    co_await withTimeout(awaitBoth(std::move(hero), std::move(warming)), limit);
}

QCoro::Task<void> HomeController::loadTask()
{
    QPointer<HomeController> self(this);
    // Each load takes a new number, so an older one still waiting finds a different value and
    // gives up.
    const quint64 generation = ++m_loadGeneration;
    m_error.clear();
    m_loading = true;
    Q_EMIT loadStateChanged();

    const Loaded loaded = co_await loadSteps(m_scope);
    // `self` is tested first because the members after it may only be read while the controller
    // lives. A failed load skips the pictures and goes straight to the error.
    if (self && generation == m_loadGeneration && loaded.ok)
        co_await warmFirstPictures(m_scope, loaded, m_warmUpLimit);
    // Checked again after the second wait. A superseded load leaves m_loading alone, as the flag
    // now belongs to the newer load.
    if (!self || generation != m_loadGeneration)
        co_return;
    m_loading = false;
    if (!loaded.ok) {
        m_error = loadFailure;
        Q_EMIT loadStateChanged();
        // Titles in progress come from the local store, so they are read again even though the
        // catalogs failed.
        refreshContinue();
        co_return;
    }
    adopt(loaded.movies, loaded.series);
    startBackgroundWork();
}

QCoro::Task<void> HomeController::prepareForShell(QPointer<AppScope> scope)
{
    // Drops an earlier result first, so a failed preparation leaves the slot empty instead of
    // holding old catalogs.
    preparedHome().reset();
    const Loaded loaded = co_await loadSteps(scope);
    if (!loaded.ok || !scope)
        co_return;
    // Kept before the pictures: when the preparation's time runs out first, the page still starts
    // from these catalogs, and the pictures go on filling the caches.
    preparedHome() = PreparedHome{scope, loaded.movies, loaded.series};
    co_await warmFirstPictures(scope, loaded, warmUpLimit);
}

void HomeController::adopt(const Catalog &movies, const Catalog &series)
{
    m_movies = movies;
    m_series = series;
    m_error.clear();
    m_loading = false;
    // The lists are built before loadStateChanged is sent, so whoever reacts to `loaded` finds the
    // models filled.
    rebuildLists();
    Q_EMIT loadStateChanged();
}

void HomeController::startBackgroundWork()
{
    if (!m_background || !isLoaded())
        return;
    // Both jobs cost processor time (decoding covers; matching the services' lists indexes both
    // catalogs, about a second of every core for 250,000 titles): they wait until the page has been
    // drawn.
    QPointer<HomeController> self(this);
    // A load begun during the delay changes the number and cancels these jobs; that load schedules
    // its own if it succeeds.
    const quint64 generation = m_loadGeneration;
    QTimer::singleShot(backgroundDelay, this, [self, generation] {
        if (self && generation == self->m_loadGeneration && self->isLoaded()) {
            self->warmSectionCovers();
            StreamingCatalog::instance().prefetchProviders(self->m_movies, self->m_series);
        }
    });
}

void HomeController::warmSectionCovers()
{
    // So that "Filmes" and "Séries" open filled: the covers of their first category, fetched on the
    // background lane so that they never hold up a cover on screen.
    QList<CoverRequest> sections;
    for (const Catalog *catalog : {&m_movies, &m_series}) {
        const std::span<const quint32> rows = catalog->rowsOfCategory(BrowserStart::defaultCategory(*catalog));
        // The smaller of the two counts keeps the copy inside the span when the category has fewer
        // titles than the warm-up asks for.
        const QList<quint32> first(rows.begin(), rows.begin() + std::min<size_t>(rows.size(), BrowserStart::warmUpCovers));
        sections += firstCovers(*catalog, first, BrowserStart::coverDecodeWidth);
    }
    CoverPipeline::instance().warmUp(std::move(sections), sectionCoversLimit, QPointer<QObject>(this),
                                     CoverPriority::Background);
}

void HomeController::rebuildLists()
{
    const bool hide = hideAdult();
    const QList<CatalogItem> heroes = HomeRules::heroList(m_movies, m_series, hide);
    QList<HeroSlide> slides;
    for (const CatalogItem &item : heroes)
        slides.append(slideFor(m_scope, item));
    m_heroes->setSlides(std::move(slides));
    // The index is checked against the new slides: at index 5 with only 3 titles left it returns
    // to 0. The second condition avoids a needless signal when the list is empty and the index is
    // already 0.
    if (m_heroIndex >= m_heroes->rowCount() && m_heroIndex != 0) {
        m_heroIndex = 0;
        Q_EMIT heroIndexChanged();
    }
    m_recentMovies->setRows(m_movies, HomeRules::newestRows(m_movies, HomeRules::rankedSize, hide));
    m_recentSeries->setRows(m_series, HomeRules::newestRows(m_series, HomeRules::rankedSize, hide));
    refreshContinue();
    // Scripts driving the window wait for this line.
    qCInfo(lcHome).noquote() << u"home: %1 hero titles, %2 in progress, %3 + %4 added"_s.arg(m_heroes->rowCount())
                                    .arg(m_continue->rowCount()).arg(m_recentMovies->rowCount()).arg(m_recentSeries->rowCount());
    Q_EMIT contentChanged();
}

void HomeController::refreshContinue()
{
    // The entries are filtered with the catalogs held now, which are still null before the first
    // load; rebuildLists() therefore calls this again once they are set.
    const bool changed = m_continue->setEntries(HomeRules::visibleContinueEntries(
        ProgressStore::instance().continueEntries(), m_movies, m_series, hideAdult()));
    if (changed && isLoaded())
        qCInfo(lcHome).noquote() << u"continue: %1 in progress"_s.arg(m_continue->rowCount());
}

// Uses only details and logos already known, so it can run while the lists are built. Until
// heroPrefetch() has brought them, a slide has its title and cover and the other texts are empty.
HeroSlide HomeController::slideFor(const AppScope *scope, const CatalogItem &item)
{
    HeroSlide slide;
    slide.item = item;
    slide.title = stripYearSuffix(item.name());
    slide.series = item.kind() == CatalogKind::series;
    std::optional<TitleDetails> details;
    if (scope && scope->titleDetails()) {
        if (slide.series) {
            if (const auto info = scope->titleDetails()->knownSeriesInfo(item.id()))
                details = info->details;
        } else {
            details = scope->titleDetails()->knownMovieDetails(item.id());
        }
    }
    // The cover stands in both when there are no details and when the details have no backdrop;
    // with no cover either, the address is empty.
    slide.backdrop = details && details->backdrop ? *details->backdrop : item.icon().value_or(QString());
    slide.logo = logoMap().value(item.key());
    if (details) {
        slide.duration = details->duration.value_or(QString());
        slide.rating = ratingText(details->rating).value_or(QString());
        slide.genre = details->genre.value_or(QString());
        slide.plot = details->plot.value_or(QString()).trimmed();
    }
    return slide;
}

QCoro::Task<void> HomeController::heroPrefetch(QPointer<AppScope> scope, CatalogItem item)
{
    // The lambda captures nothing and takes its data as parameters, which live in the coroutine's
    // own frame. Captures would belong to the lambda object and be gone once this function ends.
    auto work = [](QPointer<AppScope> scope, CatalogItem item) -> QCoro::Task<void> {
        QPointer<TitleDetailsService> service = scope ? scope->titleDetails() : nullptr;
        if (!service || item.isNull())
            co_return;
        const bool series = item.kind() == CatalogKind::series;
        // Stays empty when the request fails; the logo and cover are still tried, only without a
        // year.
        TitleDetails details;
        try {
            if (series) {
                auto asking = service->seriesInfo(item.id());
                details = (co_await std::move(asking)).details;
            } else {
                auto asking = service->movieDetails(item.id());
                details = co_await std::move(asking);
            }
        } catch (const std::exception &failure) {
            qCWarning(lcHome).noquote() << u"erro: hero details: "_s + QString::fromUtf8(failure.what());
        }
        QString logo;
        const QString key = item.key();
        // An entry holding "" also counts as found, so a title known to have no logo is not asked
        // about again.
        if (const auto it = logoMap().constFind(key); it != logoMap().cend()) {
            logo = *it;
        } else {
            auto asking = MetadataService::instance().titleLogo(stripYearSuffix(item.name()),
                                                                details.year.value_or(QString()), series);
            const std::optional<QString> answer = co_await std::move(asking);
            // No answer is different from an empty one: it is not stored, so the next prefetch of
            // this title asks again.
            if (answer) {
                logoMap().insert(key, *answer);
                logo = *answer;
            }
        }
        QList<CoverRequest> pictures;
        pictures.append({details.backdrop.value_or(item.icon().value_or(QString())), backdropWidth});
        if (!logo.isEmpty())
            pictures.append({logo, logoWidth});
        co_await CoverPipeline::instance().warmUp(std::move(pictures), heroPrefetchLimit);
    };
    co_await withTimeout(work(scope, item), heroPrefetchLimit);
}

void HomeController::moveHero(int index)
{
    moveHeroTask(index);
}

QCoro::Task<void> HomeController::moveHeroTask(int index)
{
    // Checked before the generation goes up, so an invalid index does not cancel a move under way.
    if (index < 0 || index >= m_heroes->rowCount())
        co_return;
    QPointer<HomeController> self(this);
    const quint64 generation = ++m_heroGeneration;
    const CatalogItem item = m_heroes->slideAt(index).item;
    co_await heroPrefetch(m_scope, item);
    // After a quick move to 1 and then 2, the first finds a newer generation and stops, so only 2
    // is shown. The item is compared as well, because rebuildLists() may have put another title at
    // this index during the wait.
    if (!self || generation != m_heroGeneration || index >= m_heroes->rowCount()
        || !(m_heroes->slideAt(index).item == item))
        co_return;
    // The slide is filled before the index changes, so the banner moves to a title that already
    // has its details. Moving to the current index only refreshes the slide.
    m_heroes->updateSlide(index, slideFor(m_scope, item));
    if (m_heroIndex != index) {
        m_heroIndex = index;
        Q_EMIT heroIndexChanged();
        qCInfo(lcHome).noquote() << u"hero: title %1 of %2"_s.arg(index + 1).arg(m_heroes->rowCount());
    }
}

QVariant HomeController::heroItem(int index) const
{
    // An index out of range gives a default slide, whose null item becomes an invalid QVariant.
    const CatalogItem item = m_heroes->slideAt(index).item;
    return item.isNull() ? QVariant() : QVariant::fromValue(item);
}

QVariant HomeController::continueRequest(int row) const
{
    if (!m_scope || row < 0 || row >= m_continue->rowCount())
        return {};
    const ProgressEntry entry = m_continue->entryAt(row);
    PlayerRequest request;
    // The address was saved with the entry, so it is adapted to the credentials of the account in
    // use now.
    request.url = HomeRules::retargetAddress(entry.url, m_scope->credentials());
    request.title = entry.title;
    request.subtitle = entry.subtitle.value_or(QString());
    request.isLive = false;
    request.progressKey = entry.key;
    request.cover = entry.cover.value_or(QString());
    request.seriesId = entry.seriesId.value_or(QString());
    // The saved position is 64-bit and the request takes an int: -5 becomes 0, and anything above
    // 2147483647 stops there instead of wrapping round.
    request.startSeconds = int(std::clamp<qint64>(entry.position, 0, std::numeric_limits<int>::max()));
    qCInfo(lcHome).noquote() << u"resuming %1 at %2 s"_s.arg(entry.key).arg(request.startSeconds);
    return QVariant::fromValue(request);
}
