#pragma once

#include "base/BoundedCache.h"

#include <nlohmann/json.hpp>

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class PlayerApiClient;
class DetailsFile;

/// What the provider knows about one movie or series beyond its catalog entry. Every field is
/// optional; an empty record stands for a title of which nothing is known.
struct TitleDetails
{
    std::optional<QString> plot;
    std::optional<QString> year;     ///< four characters
    std::optional<QString> duration; ///< "1h 35m", "45m"
    std::optional<QString> genre;
    std::optional<QString> rating;
    std::optional<QString> backdrop; ///< an address beginning with "http"
    std::optional<QString> logo;

    bool isEmpty() const { return !plot && !year && !duration && !genre && !rating && !backdrop && !logo; }
    bool operator==(const TitleDetails &) const = default;

    /// The stored record of the details file: "s" plot, "a" year, "d" duration, "g" genre, "n" rating,
    /// "r" backdrop, "l" logo, each only when present.
    nlohmann::ordered_json toRecord() const;
    static TitleDetails fromRecord(const nlohmann::ordered_json &record);
};

/// One episode of a series.
struct Episode
{
    QString id;
    QString title;                 ///< trimmed; "" when absent
    int episodeNumber = 0;
    int season = 0;
    std::optional<QString> containerExtension;
    std::optional<QString> still;  ///< picture address beginning with "http"
    std::optional<QString> duration;

    bool operator==(const Episode &) const = default;
};

/// A series' episodes (by season, then number) and its details.
struct SeriesInfo
{
    QList<Episode> episodes;
    TitleDetails details;
};

/// The details of a "get_vod_info" / "get_series_info" answer's "info" value (a non-object counts as
/// an empty object).
TitleDetails parseDetails(const nlohmann::ordered_json &info);

/// The running time of an info object as "1h 30m" or "45m": "duration" as "h:mm[:ss]" or as bare
/// minutes, else "duration_secs" rounded to whole minutes; none for zero minutes.
std::optional<QString> parseDuration(const nlohmann::ordered_json &info);

/// Episodes and details of a "get_series_info" answer. Besides the documented shape (an "episodes"
/// object of season number → episode list) it reads the list-of-season-lists shape some providers
/// send, and episode "info" values that are not objects.
SeriesInfo parseSeriesInfo(const nlohmann::ordered_json &answer);

/// Title details of one signed-in account: movie details asked once per title and kept for seven days
/// in the account's details file, series information kept in memory while the account is signed in
/// (the series opened most recently, within an entry and byte bound).
/// Lives beside the account's PlayerApiClient and is dropped with it. UI thread only.
class TitleDetailsService : public QObject
{
    Q_OBJECT

public:
    /// A series with hundreds of episodes takes a few hundred kilobytes.
    static constexpr qsizetype maxSeries = 64;
    static constexpr qint64 maxSeriesBytes = 16 * 1024 * 1024;

    /// `dataDir` empty: the application data directory.
    TitleDetailsService(PlayerApiClient *client, const QString &username, QObject *parent = nullptr,
                        const QString &dataDir = {});
    ~TitleDetailsService() override;

    /// The movie's details; never fails (an empty record when nothing could be read). Details with
    /// neither plot, backdrop nor year are not kept, so the next opening asks again.
    QCoro::Task<TitleDetails> movieDetails(QString id);
    /// The series' episodes and details; fails with the request's RequestError.
    QCoro::Task<SeriesInfo> seriesInfo(QString id);
    /// Reads the details file once (run when the main screens start); never fails.
    QCoro::Task<void> loadDetailsFile();

    /// What is already known, without asking the provider.
    std::optional<TitleDetails> knownMovieDetails(const QString &id) const;
    std::optional<SeriesInfo> knownSeriesInfo(const QString &id) const;

    DetailsFile &detailsFile() const { return *m_file; }
    qsizetype knownSeriesCount() const { return m_series.size(); }

private:
    QPointer<PlayerApiClient> m_client;
    DetailsFile *m_file;
    BoundedCache<SeriesInfo> m_series;
};
