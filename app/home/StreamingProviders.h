#pragma once

#include "catalog/Catalog.h"
#include "text/Metadata.h"

#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

/// One streaming service of the home row: its key, its id in TMDB's watch-provider list (what the
/// service backend is asked for), its name, its wordmark tile and the tile's fill.
struct StreamingProvider
{
    QString key;
    int id = 0;
    QString label;
    QString logoAsset; ///< path under the assets folder
    QColor colour;
    double logoAspect = 3; ///< the wordmark's width ÷ height

    /// The eight services, in the row's order.
    static const QList<StreamingProvider> &all();
    /// The service of `key`, if there is one.
    static std::optional<StreamingProvider> byKey(const QString &key);
    /// The box the wordmark is drawn in on a row tile (canvas pixels): about 3200 square base pixels,
    /// at most 48 high and 112 wide, scaled by the canvas factor.
    static QSizeF logoBox(double aspect);
};

/// The two title-line lists the backend names for a service.
struct ProviderLines
{
    QList<TitleLine> movies;
    QList<TitleLine> series;
    bool isEmpty() const { return movies.isEmpty() && series.isEmpty(); }
};

/// The titles of the user's own catalogs that a service carries.
struct ProviderMatches
{
    QList<ResolvedTitle> movies;
    QList<ResolvedTitle> series;
};

/// The service lists and their matches in the user's catalogs, kept in memory for the life of the
/// process: the backend's lines by service id (only non-empty answers), the matches by service key for
/// the two catalog objects they were made from (a reloaded catalog makes them stale). Without a
/// backend every answer is empty at once. UI thread only.
class StreamingCatalog
{
public:
    static constexpr std::chrono::seconds requestLimit{25};
    static constexpr std::chrono::milliseconds prefetchPause{50};

    static StreamingCatalog &instance();
    /// A catalog with its own caches over `backendUrl` (ending in "/api"; empty: no backend).
    explicit StreamingCatalog(QString backendUrl);

    /// The backend's lines for a service id; never fails (two empty lists on any failure, not kept).
    QCoro::Task<ProviderLines> fetchProviderLines(int id);
    /// The titles of both catalogs the service carries (cached for these two catalog objects).
    QCoro::Task<ProviderMatches> providerTitles(StreamingProvider provider, Catalog movies, Catalog series);
    /// The cached matches for these two catalog objects, if there are any.
    std::optional<ProviderMatches> cachedTitles(const QString &key, const Catalog &movies, const Catalog &series) const;
    /// Fills the matches of all eight services one after another, skipping those already known.
    QCoro::Task<void> prefetchProviders(Catalog movies, Catalog series);

    void setRequestLimitForTests(std::chrono::milliseconds limit) { m_limit = limit; }
    void clearForTests();
    /// Forgets the matches, keeping the lines (benchmarks).
    void forgetMatchesForTests() { m_matches.clear(); }

private:
    struct Entry
    {
        const void *movies = nullptr;
        const void *series = nullptr;
        ProviderMatches matches;
    };

    QString m_backendUrl;
    QHash<int, ProviderLines> m_lines;
    QHash<QString, Entry> m_matches;
    std::chrono::milliseconds m_limit = requestLimit;
};

/// The genre filter of a provider page.
namespace ProviderFilter {

/// Every genre id carried by the titles, with how many titles carry it: most first, ties in order of
/// first appearance.
QList<std::pair<int, int>> genreCounts(const QList<ResolvedTitle> &titles);
/// The genre the grid filters by: `selected` when it is among the counted ones, else the first, else
/// none.
std::optional<int> effectiveGenre(const QList<std::pair<int, int>> &genres, std::optional<int> selected);

} // namespace ProviderFilter
