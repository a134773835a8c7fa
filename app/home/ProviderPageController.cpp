/*
 * Drives the page of one streaming provider: once a provider and both catalogs are known it
 * obtains the matching titles, then derives the genre list, the grid and the empty text from them.
 * The provider and the catalogs may arrive in either order, since their setters end in maybeStart,
 * and m_started keeps the work from starting twice. Later changes of kind, query, genre or
 * parental lock go through rebuild, which reads the stored m_result and makes no request.
 */
#include "home/ProviderPageController.h"

#include "base/Logging.h"
#include "home/HomeController.h"
#include "settings/ParentalLock.h"
#include "text/Metadata.h"

#include <QDebug>

using namespace Qt::StringLiterals;

ProviderPageController::ProviderPageController(QObject *parent)
    : QObject(parent)
    , m_genres(new GenreListModel(this))
    , m_grid(new TitleGridModel(this))
{
    // The lock decides which titles are visible, so the lists are derived again when it changes.
    // Before a result arrives there is nothing to filter.
    connect(&ParentalLock::instance(), &ParentalLock::changed, this, [this] {
        if (m_result)
            rebuild();
    });
}

ProviderPageController::~ProviderPageController() = default;

HomeController *ProviderPageController::home() const
{
    return m_home;
}

void ProviderPageController::setHome(HomeController *home)
{
    if (m_home == home)
        return;
    m_home = home;
    Q_EMIT homeChanged();
    // Takes the catalogs the home page holds at this moment. If one is still null, the start waits
    // for a later setCatalogs call.
    if (m_home)
        setCatalogs(m_home->movies(), m_home->series());
}

void ProviderPageController::setProviderKey(const QString &key)
{
    if (key == m_provider.key)
        return;
    // An unknown key is ignored: the current provider stays and no signal is sent.
    const auto provider = StreamingProvider::byKey(key);
    if (!provider)
        return;
    m_provider = *provider;
    Q_EMIT providerChanged();
    maybeStart();
}

void ProviderPageController::setCatalogs(const Catalog &movies, const Catalog &series)
{
    m_movies = movies;
    m_series = series;
    maybeStart();
}

void ProviderPageController::maybeStart()
{
    if (m_started || m_provider.key.isEmpty() || m_movies.isNull() || m_series.isNull())
        return;
    // The returned task is not kept: a QCoro task starts at once and runs on after its handle is
    // dropped.
    startTask();
}

QCoro::Task<void> ProviderPageController::startTask()
{
    if (m_started || m_provider.key.isEmpty())
        co_return;
    // Set before the first suspension, so a setter called while the request is pending cannot
    // start a second one.
    m_started = true;
    if (auto cached = streaming().cachedTitles(m_provider.key, m_movies, m_series)) {
        takeResult(*cached);
        co_return;
    }
    // The page can be destroyed while the coroutine is suspended, so members are touched after the
    // await only if this pointer is still set.
    QPointer<ProviderPageController> self(this);
    // The provider and catalogs are passed by value, so the running request does not read them
    // from this object.
    auto asking = streaming().providerTitles(m_provider, m_movies, m_series);
    const ProviderMatches matches = co_await std::move(asking);
    if (self)
        takeResult(matches);
}

void ProviderPageController::takeResult(const ProviderMatches &matches)
{
    m_result = matches;
    // Switches only when there are series to show. If both lists are empty the kind stays, and the
    // empty text names that kind.
    if (matches.movies.isEmpty() && !matches.series.isEmpty() && m_kind != CatalogKind::series) {
        m_kind = CatalogKind::series;
        Q_EMIT kindChanged();
    }
    Q_EMIT resultChanged();
    rebuild();
}

void ProviderPageController::setKindValue(int kind)
{
    // A value other than the series one counts as movies.
    const CatalogKind value = kind == int(CatalogKind::series) ? CatalogKind::series : CatalogKind::filmes;
    if (value != m_kind) {
        m_kind = value;
        Q_EMIT kindChanged();
        rebuild();
    }
    // Sent even when the kind is unchanged, so picking the current kind again still returns the
    // grid to its top.
    Q_EMIT gridScrollResetRequested();
}

void ProviderPageController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    rebuild();
    Q_EMIT gridScrollResetRequested();
}

void ProviderPageController::selectGenre(int genre)
{
    // Kept as chosen even if no visible title carries it; rebuild works out the genre that
    // applies.
    m_selectedGenre = genre;
    if (!m_query.isEmpty()) {
        // Cleared here and not through setQuery, which would rebuild and reset the scroll a second
        // time.
        m_query.clear();
        Q_EMIT queryChanged();
    }
    rebuild();
    Q_EMIT gridScrollResetRequested();
}

void ProviderPageController::rebuild()
{
    if (!m_result)
        return;
    const bool movies = m_kind == CatalogKind::filmes;
    const Catalog &catalog = movies ? m_movies : m_series;
    const ParentalLock &lock = ParentalLock::instance();
    QList<ResolvedTitle> visible;
    for (const ResolvedTitle &title : movies ? m_result->movies : m_result->series) {
        // Hidden titles are dropped before counting, so they affect neither the genre counts nor
        // the fallback genre.
        if (!lock.isHiddenCategory(catalog, title.item.categoryId()))
            visible.append(title);
    }
    const QList<std::pair<int, int>> counts = ProviderFilter::genreCounts(visible);
    const std::optional<int> effective = ProviderFilter::effectiveGenre(counts, m_selectedGenre);
    // A query under two characters after trimming does not count as a search here: for "a" the
    // genre stays marked and the empty text speaks of the catalog. From two characters on, no
    // genre is marked.
    const bool textSearch = m_query.trimmed().size() >= 2;
    m_genres->setGenres(counts, textSearch ? std::nullopt : effective);

    QList<CatalogItem> shown;
    for (const ResolvedTitle &title : filterResolvedTitles(visible, m_query, effective))
        shown.append(title.item);
    m_grid->setItems(std::move(shown));
    m_emptyText = textSearch ? QString(u"Nada encontrado para \""_s + m_query + u"\"."_s)
                             : u"O catálogo não tem "_s + (movies ? u"filmes"_s : u"séries"_s) + u" de "_s
                                   + m_provider.label + u" no momento."_s;
    // Scripts driving the window wait for this line.
    qCInfo(lcHome).noquote() << u"provider %1: %2 %3 shown"_s.arg(m_provider.key).arg(m_grid->rowCount())
                                    .arg(movies ? u"movies"_s : u"series"_s);
    Q_EMIT gridChanged();
}
