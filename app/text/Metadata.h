#pragma once

#include "catalog/Catalog.h"
#include "base/BoundedCache.h"
#include "base/SharedTask.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

struct HttpAnswer;
struct TitleDetails;

/// One outside title: "title|year|alternative title|genre ids" (year four digits or empty, genre ids
/// separated by ","). Missing trailing fields count as empty.
using TitleLine = QString;

/// An outside title matched to an entry of the user's catalog, with the line's known genre ids.
struct ResolvedTitle
{
    CatalogItem item;
    QList<int> genreIds;
};

/// The fixed table of TMDB genre ids and their Portuguese names, in display order.
class GenreNames
{
public:
    static const QList<std::pair<int, QString>> &entries();
    static bool contains(int id);
    /// The Portuguese name, or an empty text for an unknown id.
    static QString name(int id);
};

/// Matches outside title lines to a catalog through its match-key index: for each line in order the
/// first acceptable item found by its title, else by its alternative title; each item at most once.
/// An item whose name carries a year is acceptable only within one year of the line's year (when the
/// line has one).
QList<ResolvedTitle> resolveTitleLines(const QList<TitleLine> &lines, const Catalog &catalog);

/// The match-key search of resolved titles (streaming-provider lists): a query whose match key has at
/// least 2 characters keeps the titles whose name's key contains it; a shorter one keeps those that
/// carry `genre` (all of them when there is no genre).
QList<ResolvedTitle> filterResolvedTitles(const QList<ResolvedTitle> &titles, QStringView query,
                                          std::optional<int> genre);

/// Title logos and similar titles from the service backend's TMDB-based metadata, with their
/// process-wide caches (memory only, never expiring, shared by all accounts, each bounded in entries
/// and bytes: the titles answered longest ago go first). A failed request leaves nothing behind, so
/// the next asker asks again. Without a backend (an empty URL) every answer is the
/// empty one, given at once. UI thread only.
class MetadataService
{
public:
    static constexpr std::chrono::milliseconds logoTimeout{10'000};
    static constexpr std::chrono::milliseconds similarTimeout{9'000};
    /// One entry per title opened; a few thousand covers a very long session.
    static constexpr qsizetype maxLogos = 2000;
    static constexpr qint64 maxLogoBytes = 2 * 1024 * 1024;
    static constexpr qsizetype maxSimilar = 300;
    static constexpr qint64 maxSimilarBytes = 4 * 1024 * 1024;

    /// The process-wide service, talking to the configured backend.
    static MetadataService &instance();
    /// A service with its own caches over `backendUrl` (ending in "/api"; empty: no backend).
    explicit MetadataService(QString backendUrl);

    /// The logo address of a title (callers pass stripYearSuffix of the catalog name and the details'
    /// year or ""): "" when the title has none, nullopt when the backend could not be asked.
    QCoro::Task<std::optional<QString>> titleLogo(QString title, QString year, bool isSeries);

    /// Reads the backend's title-logo answer: the absolute logo address, "" when the title has none
    /// (no "logo", not an object, a relative address), nullopt when the answer is not a usable one.
    static std::optional<QString> logoFromAnswer(const HttpAnswer &answer);

    /// The title lines of similar movies; never fails (an empty list). Concurrent askers for one title
    /// share one request.
    QCoro::Task<QList<TitleLine>> similarTitles(QString title, QString year);

    /// The cached answer of similarTitles, if there is one.
    std::optional<QList<TitleLine>> cachedSimilarTitles(const QString &title, const QString &year) const;

    /// "f|" + the title trimmed and lower-cased + "|" + year.
    static QString similarKey(const QString &title, const QString &year);

    qsizetype cachedLogoCount() const { return m_logos.size(); }
    qsizetype cachedSimilarCount() const { return m_similar.size(); }
    qint64 cachedSimilarBytes() const { return m_similar.bytes(); }

    /// Shorter time limits (tests).
    void setTimeoutsForTests(std::chrono::milliseconds logo, std::chrono::milliseconds similar)
    {
        m_logoTimeout = logo;
        m_similarTimeout = similar;
    }

private:
    /// The request itself; the answer is kept (when the backend answered) and the in-flight entry removed.
    QCoro::Task<QList<TitleLine>> fetchSimilar(QString key, QString title, QString year);

    QString m_backendUrl;
    BoundedCache<QString> m_logos;
    BoundedCache<QList<TitleLine>> m_similar;
    QHash<QString, SharedTask<QList<TitleLine>>> m_similarInFlight;
    std::chrono::milliseconds m_logoTimeout = logoTimeout;
    std::chrono::milliseconds m_similarTimeout = similarTimeout;
};

/// The "Semelhantes" rail of a movie: up to 10 movies with covers, never the movie itself nor, while
/// `adultHidden` (the parental lock is closed), a title of an adult category; first those of the cached
/// similar titles resolved in `movies` (the loaded movies catalog, null when not loaded), then the
/// movie's own category. Makes no request.
QList<CatalogItem> similarForMovie(const CatalogItem &movie, const TitleDetails &details, const Catalog &movies,
                                   bool adultHidden, const MetadataService &service = MetadataService::instance());
