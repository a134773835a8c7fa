#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

/// Deterministic provider catalogs of any size: the same (sizes, seed, image origin) always gives the
/// same bytes. The demo server answers the player API catalog actions with `sectionJson`, and benchmarks
/// link this library (target `demo_catalog`) to parse exactly what the server would send.
///
/// The lists carry the oddities of real providers: ids and times as strings or numbers, ratings as "",
/// "0", " 7.5 " or numbers, null / empty / relative / upper-case-scheme icons, trailing spaces, quality
/// tags and leading emoji in names, a listed category with no items, items in unlisted categories or
/// with a null category, "added" missing with "last_modified" present, and adult categories.
namespace DemoCatalog {

struct Sizes
{
    int channels = 300;
    int movies = 2000;
    int series = 400;
    /// Every channel in the first listed live category, each with a name of its own (a list of all
    /// channels at once, for benchmarks).
    bool channelsInOneCategory = false;
};

struct Options
{
    Sizes sizes;
    quint64 seed = 1;
    /// Scheme, host and port written in front of generated picture paths (no trailing "/").
    QByteArray imageOrigin = "http://127.0.0.1:8080";
};

/// The six catalog answers of the player API.
enum class Section { LiveCategories, LiveStreams, VodCategories, VodStreams, SeriesCategories, Series };

/// The section answering a player API action ("get_live_categories", "get_live_streams",
/// "get_vod_categories", "get_vod_streams", "get_series_categories", "get_series").
bool sectionForAction(QByteArrayView action, Section *section);

enum class Kind { Live = 0, Movie = 1, Series = 2 };

struct CategoryInfo
{
    QByteArray id;
    QString name;  ///< as sent (may carry trailing spaces)
    bool adult = false;
    bool empty = false; ///< listed, but no item belongs to it
    int genre = 0;      ///< TMDB genre id the category stands for (0: mixed)
};

/// One generated channel, movie or series. The JSON forms (string or number ids, icon shapes, rating
/// shapes) are fixed per item, so the details answers can agree with the lists.
struct ItemInfo
{
    Kind kind = Kind::Movie;
    int index = 0;
    qint64 id = 0;
    QString title;         ///< clean Portuguese title (no year, tags or emoji)
    QString originalTitle; ///< the "original" (English) title; equal to title for channels
    QString name;          ///< display name exactly as the provider sends it
    int year = 0;          ///< 0 for channels
    QByteArray categoryId; ///< empty: the item's "category_id" is null
    QList<int> genres;     ///< TMDB genre ids (movies and series)
    QByteArray ratingJson; ///< raw JSON token for "rating" (e.g. "\" 7.5 \"", "7.5", "\"\"", "null")
    double rating = 0;     ///< numeric rating behind ratingJson (0 when none)
    qint64 added = 0;      ///< seconds since the epoch
    int addedForm = 0;     ///< 0 "added" string, 1 "added" number, 2 only "last_modified", 3 neither
    QByteArray extension;  ///< movies: "mp4"/"mkv"; empty: null
    QByteArray iconJson;   ///< raw JSON token of "stream_icon" (channels, movies) or "cover" (series)
    QByteArray coverJson;  ///< movies only: raw JSON token of "cover" when written, else empty
    QByteArray posterUrl;  ///< the usable picture address of the item (always absolute)
    bool idAsString = false;
    QByteArray epgChannelId; ///< channels: the channel's id in the XMLTV guide ("ch<id>.br")
    int archiveDays = 0;     ///< channels: days of catch-up archive (every third channel), else 0
};

/// A TMDB-style genre id with its Portuguese name.
QString genreName(int id);

class Generator
{
public:
    explicit Generator(const Options &options);

    const Options &options() const { return m_options; }
    int count(Kind kind) const;
    /// Listed categories in provider order (including the empty one).
    const QList<CategoryInfo> &categories(Kind kind) const;
    ItemInfo item(Kind kind, int index) const;
    /// Index of the item with this id, or -1.
    int indexForId(Kind kind, qint64 id) const;
    static qint64 idFor(Kind kind, int index);

    /// The exact body of a catalog action.
    QByteArray sectionJson(Section section) const;

private:
    void appendItems(QByteArray &out, Kind kind, int from, int to) const;

    Options m_options;
    QList<CategoryInfo> m_categories[3];
    QList<int> m_weights[3];
    int m_weightTotal[3] = {0, 0, 0};
};

/// Convenience: Generator(options).sectionJson(section).
QByteArray sectionJson(Section section, const Options &options);

/// Appends `text` to `out` as a JSON string literal (quotes included), escaping as JSON requires.
void appendJsonString(QByteArray &out, QStringView text);
void appendJsonString(QByteArray &out, QByteArrayView utf8);

/// splitmix64 step; the generators draw every choice from it.
quint64 mix(quint64 value);
/// A hash of `text` that is the same in every run (Qt's string hash is seeded anew in each process),
/// so that answers drawn from a name are the same from one start of the server to the next.
quint64 stableHash(QStringView text, quint64 seed = 0);

} // namespace DemoCatalog
