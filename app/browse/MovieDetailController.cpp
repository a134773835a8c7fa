/*
 * Gathers what a movie page shows: facts, similar titles, stored progress and the favourite state
 * of one item. startTask uses details the service already knows, or fetches them and waits for the
 * backdrop before publishing; without an item or a scope it does nothing. After a wait the
 * coroutines check a QPointer before they touch members again. updateSimilar may run many times,
 * after new details, a lock change or a finished index, and replaces the list only when its titles
 * differ.
 */
#include "browse/MovieDetailController.h"

#include "catalog/CatalogStore.h"
#include "library/FavouritesStore.h"
#include "playback/PlayerRequest.h"
#include "settings/ParentalLock.h"
#include "text/Metadata.h"
#include "text/TitleSearch.h"
#include "text/TitleText.h"
#include "ui/CoverPipeline.h"

#include "base/Logging.h"

#include <QCoroFuture>

#include <cmath>

using namespace Qt::StringLiterals;

MovieDetailController::MovieDetailController(QObject *parent)
    : QObject(parent)
    , m_facts(new DetailFactModel(this))
    , m_similar(new TitleGridModel(this))
{
    connect(&FavouritesStore::instance(), &FavouritesStore::changed, this, &MovieDetailController::favouriteChanged);
    connect(&ParentalLock::instance(), &ParentalLock::changed, this, &MovieDetailController::updateSimilar);
    // The player writes its last position while its page is being taken down, after the page below
    // has already heard that it closed: the stored progress itself says when to read it again.
    connect(&ProgressStore::instance(), &ProgressStore::progressRevisionChanged, this, [this] {
        // Changes before the first read are ignored, as that read will pick them up anyway.
        if (m_progressKnown)
            reloadProgress();
    });
}

void MovieDetailController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

void MovieDetailController::setItem(const CatalogItem &item)
{
    // The name is compared separately, so an otherwise equal item under a new name still refreshes
    // the title and the facts.
    if (item == m_item && item.name() == m_item.name())
        return;
    m_item = item;
    m_facts->setFacts(DetailFactModel::factsOf(CatalogKind::filmes, m_details.value_or(TitleDetails()), m_item));
    Q_EMIT itemChanged();
    Q_EMIT favouriteChanged();
}

void MovieDetailController::setItemValue(const QVariant &item)
{
    setItem(item.value<CatalogItem>());
}

QString MovieDetailController::title() const
{
    return stripYearSuffix(m_item.name());
}

bool MovieDetailController::isFavourite() const
{
    return !m_item.isNull() && FavouritesStore::instance().isFavourite(m_item);
}

QString MovieDetailController::continueLabel() const
{
    return m_progress ? continueText(remainingMinutes(*m_progress)) : QString();
}

// Rounds to the nearest minute: 5400 s long at 1830 s leaves 3570 s, or 59.5, shown as 60. A
// position past the end would go negative and is held at 0, for which continueText leaves the
// minutes out.
int MovieDetailController::remainingMinutes(const ProgressEntry &entry)
{
    const double minutes = std::round(double(entry.duration - entry.position) / 60.0);
    return int(std::clamp(minutes, 0.0, 9999.0));
}

QString MovieDetailController::continueText(int remainingMinutes)
{
    return remainingMinutes < 1 ? u"Continuar"_s : u"Continuar - faltam "_s + QString::number(remainingMinutes) + u"m"_s;
}

void MovieDetailController::start()
{
    startTask();
}

QCoro::Task<void> MovieDetailController::startTask()
{
    if (m_item.isNull() || !m_scope || !m_scope->titleDetails())
        co_return;
    QPointer<MovieDetailController> self(this);
    TitleDetailsService *service = m_scope->titleDetails();
    // Known details are shown without waiting. Progress is read only if it never was, since the
    // store's revision signal keeps it current afterwards.
    if (const std::optional<TitleDetails> known = service->knownMovieDetails(m_item.id())) {
        if (!m_progressKnown)
            reloadProgress();
        setDetails(*known);
        co_await requestSimilarOnce();
        co_return;
    }
    auto fetching = service->movieDetails(m_item.id());
    const TitleDetails details = co_await std::move(fetching);
    if (!self)
        co_return;
    if (details.backdrop) {
        QList<CoverRequest> backdrop;
        backdrop.append(CoverRequest{*details.backdrop, backdropDecodeWidth});
        co_await CoverPipeline::instance().warmUp(std::move(backdrop), m_backdropWarmUp,
                                                  QPointer<QObject>(this));
        // The backdrop warm-up is a second wait, so the earlier check of `self` no longer holds.
        if (!self)
            co_return;
    }
    setDetails(details);
    reloadProgress();
}

QCoro::Task<void> MovieDetailController::requestSimilarOnce()
{
    if (m_similarAsked || !m_details)
        co_return;
    // Set before the wait, so a second call made meanwhile does not ask again. The details must be
    // stored first, because the year comes from them.
    m_similarAsked = true;
    QPointer<MovieDetailController> self(this);
    const QString name = stripYearSuffix(m_item.name());
    const QString year = m_details->year.value_or(QString());
    MetadataService &metadata = MetadataService::instance();
    if (metadata.cachedSimilarTitles(name, year))
        co_return;
    auto asking = metadata.similarTitles(name, year);
    co_await std::move(asking);
    if (self)
        self->updateSimilar();
}

void MovieDetailController::setDetails(const TitleDetails &details)
{
    m_details = details;
    m_facts->setFacts(DetailFactModel::factsOf(CatalogKind::filmes, details, m_item));
    updateSimilar();
    Q_EMIT detailsChanged();
}

void MovieDetailController::updateSimilar()
{
    if (!m_details || m_item.isNull())
        return;
    Catalog movies;
    if (m_scope && m_scope->store()) {
        if (const std::optional<Catalog> loaded = m_scope->store()->loaded(CatalogKind::filmes))
            movies = *loaded;
    }
    // Resolving the similar titles needs the catalog's match-key index, built on a worker thread.
    if (QFuture<void> ready = prepareCatalogIndexes(movies); !ready.isFinished()) {
        // The present list stays up meanwhile. The later call reads item, details, catalog and
        // lock afresh, so nothing has to be carried over.
        updateSimilarWhenReady(std::move(ready));
        return;
    }
    const QList<CatalogItem> similar =
        similarForMovie(m_item, *m_details, movies, !ParentalLock::instance().isUnlocked());
    // Comparing keys in order avoids resetting the model when a rerun gives the same titles.
    QStringList before, after;
    for (int row = 0; row < m_similar->rowCount(); ++row)
        before << m_similar->itemAt(row).key();
    for (const CatalogItem &entry : similar)
        after << entry.key();
    if (before != after)
        m_similar->setItems(similar);
}

QCoro::Task<void> MovieDetailController::updateSimilarWhenReady(QFuture<void> ready)
{
    QPointer<MovieDetailController> self(this);
    co_await ready;
    if (self)
        self->updateSimilar();
}

void MovieDetailController::reloadProgress()
{
    if (m_item.isNull())
        return;
    // Says that the store was read, not that an entry was found; from here on the revision signal
    // triggers rereads.
    m_progressKnown = true;
    m_progress = ProgressStore::instance().progressMap().value(m_item.key());
    Q_EMIT progressChanged();
    qCInfo(lcBrowse).noquote() << u"movie page: %1, %2"_s.arg(title(), m_progress ? continueLabel() : watchLabel());
}

QVariant MovieDetailController::playRequest(int startSeconds) const
{
    if (m_item.isNull() || !m_scope)
        return {};
    // A negative start is raised to 0, the beginning of the movie.
    return QVariant::fromValue(PlayerRequest::forMovie(m_item, m_scope->credentials(), std::max(0, startSeconds)));
}

void MovieDetailController::toggleFavourite()
{
    if (m_item.isNull())
        return;
    // The page hears of the change through the store's signal, connected in the constructor, so
    // favouriteChanged is not emitted here.
    FavouritesStore::instance().toggle(m_item);
    qCInfo(lcBrowse).noquote() << (isFavourite() ? u"favourite on: "_s : u"favourite off: "_s) + title();
}
