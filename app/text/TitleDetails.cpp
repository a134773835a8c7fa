/*
 * Turns a provider's loosely typed JSON answers into title details and episode lists, and keeps
 * them per account. The parsers tolerate missing, null and mistyped members: small readers reduce
 * each value to an optional text or a number, and parseDetails, parseEpisode and parseSeriesInfo
 * build on them. The service answers from what it already holds, and otherwise awaits a request,
 * parses the answer and stores it if it carries enough to be worth keeping. Movie details go to
 * the details file as short-keyed records, series information to a bounded memory cache. Both
 * request coroutines may outlive the service, so they check for it before storing.
 */
#include "text/TitleDetails.h"

#include "base/Logging.h"
#include "catalog/PlayerApiClient.h"
#include "base/RequestError.h"
#include "base/JsonText.h"
#include "storage/DetailsFile.h"
#include "text/JsRegex.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

/// The member, unless absent or null.
const json *present(const json &object, const char *key)
{
    const json *value = JsonText::member(object, key);
    return value && !value->is_null() ? value : nullptr;
}

/// The first member, or the second when the first is absent or null.
const json *firstPresent(const json &object, const char *key, const char *fallback)
{
    // Only presence decides: an empty string under the first key still wins, and the second key is
    // not consulted.
    if (const json *value = present(object, key))
        return value;
    return present(object, fallback);
}

/// Text form, trimmed; none when empty or exactly "null".
std::optional<QString> cleaned(const json *value)
{
    QString text = JsonText::textOf(value).trimmed();
    if (text.isEmpty() || text == u"null")
        return std::nullopt;
    return text;
}

// Reads a whole number from an integer, a float or numeric text, because providers send the same
// member in different types. Floats lose their fraction (2.9 gives 2), and text that is not a
// whole number gives none.
std::optional<qint64> integerOf(const json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // The bound lies below 2^53, where doubles still represent every whole number, and well
        // inside qint64. Casting NaN, an infinity or an out-of-range double to an integer would be
        // undefined behaviour.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return qint64(d);
    }
    bool ok = false;
    const qint64 number = JsonText::textOf(value).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Unreadable text counts as 0, so such an episode or season sorts ahead of those numbered from 1.
int intFromText(const QString &text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : 0;
}

std::optional<QString> textMember(const json &record, const char *key)
{
    const json *value = present(record, key);
    if (!value)
        return std::nullopt;
    return JsonText::textOf(value);
}

// An absent value writes no key at all, which textMember reads back as absent, so a record
// survives the round trip through toRecord and fromRecord.
void putText(json &record, const char *key, const std::optional<QString> &value)
{
    if (value)
        record[key] = value->toStdString();
}

// The season comes from the caller, because where it is found depends on the shape of the answer.
Episode parseEpisode(const json &object, int season)
{
    Episode episode;
    episode.id = JsonText::memberText(object, "id");
    episode.title = JsonText::memberText(object, "title").trimmed();
    episode.episodeNumber = intFromText(JsonText::memberText(object, "episode_num"));
    episode.season = season;
    if (const json *extension = present(object, "container_extension"))
        episode.containerExtension = JsonText::textOf(extension);
    // Some providers send "info" as an empty list; any non-object reads as an empty object.
    static const json emptyObject = json::object();
    const json *info = present(object, "info");
    const json &infoObject = info && info->is_object() ? *info : emptyObject;
    const QString still = JsonText::memberText(infoObject, "movie_image");
    // Anything else, such as a relative path or an empty text, leaves the episode without a
    // picture.
    if (still.startsWith(u"http"))
        episode.still = still;
    episode.duration = parseDuration(infoObject);
    return episode;
}

// Expects a non-negative count: 95 gives "1h 35m", 45 gives "45m" and 120 gives "2h 0m".
QString formatMinutes(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours == 0)
        return QString::number(rest) + u'm';
    return QString::number(hours) + u"h "_s + QString::number(rest) + u'm';
}

} // namespace

// The one-letter keys must stay in step with fromRecord, as records already stored are found again
// only by them.
json TitleDetails::toRecord() const
{
    json record = json::object();
    putText(record, "s", plot);
    putText(record, "a", year);
    putText(record, "d", duration);
    putText(record, "g", genre);
    putText(record, "n", rating);
    putText(record, "r", backdrop);
    putText(record, "l", logo);
    return record;
}

TitleDetails TitleDetails::fromRecord(const json &record)
{
    TitleDetails details;
    details.plot = textMember(record, "s");
    details.year = textMember(record, "a");
    details.duration = textMember(record, "d");
    details.genre = textMember(record, "g");
    details.rating = textMember(record, "n");
    details.backdrop = textMember(record, "r");
    details.logo = textMember(record, "l");
    return details;
}

// The first form that fits decides. "01:35:20" gives 1 * 60 + 35 = 95 minutes, so "1h 35m"; its
// seconds are matched but dropped. "duration_secs" is read only when "duration" has neither form,
// so "00:00" yields none without consulting it.
std::optional<QString> parseDuration(const json &info)
{
    static const QRegularExpression clock = JsRegex::compile(u"^(\\d+):(\\d{2})(?::(\\d{2}))?$");
    static const QRegularExpression digits = JsRegex::compile(u"^\\d+$");

    const QString d = JsonText::memberText(info, "duration").trimmed();
    qint64 minutes = 0;
    if (const auto found = clock.match(d); found.hasMatch()) {
        // Hours beyond any real running time are clamped rather than overflowing.
        const qint64 hours = std::min<qint64>(found.captured(1).left(9).toLongLong(), 999'999'999);
        // Hours hold at most nine digits here, so the product stays far inside qint64.
        minutes = hours * 60 + found.captured(2).toLongLong();
    } else if (digits.match(d).hasMatch()) {
        // The text is all digits, so a failed conversion means a number too large for qint64,
        // which is capped instead.
        bool ok = false;
        minutes = d.toLongLong(&ok);
        if (!ok)
            minutes = 999'999'999;
    } else {
        const qint64 seconds = integerOf(JsonText::member(info, "duration_secs")).value_or(0);
        // Adding 30 before dividing rounds to the nearest minute: 89 seconds give 1, 90 give 2,
        // and fewer than 30 give 0 and thus no duration.
        minutes = seconds < 1 ? 0 : (seconds + 30) / 60;
    }
    if (minutes == 0)
        return std::nullopt;
    return formatMinutes(minutes);
}

TitleDetails parseDetails(const json &value)
{
    static const json emptyObject = json::object();
    const json &info = value.is_object() ? value : emptyObject;

    TitleDetails details;
    details.plot = cleaned(firstPresent(info, "plot", "description"));
    // "2019-05-01" becomes "2019". The first four characters are taken without checking that they
    // are digits, and a shorter text gives no year.
    if (const auto date = cleaned(firstPresent(info, "releasedate", "releaseDate")); date && date->size() >= 4)
        details.year = date->left(4);
    details.duration = parseDuration(info);
    details.genre = cleaned(present(info, "genre"));
    details.rating = cleaned(present(info, "rating"));
    if (const json *backdrops = present(info, "backdrop_path"); backdrops && backdrops->is_array()) {
        // The first element that looks like a web address wins; later ones are ignored.
        for (const json &element : *backdrops) {
            const QString address = JsonText::textOf(&element);
            if (address.startsWith(u"http")) {
                details.backdrop = address;
                break;
            }
        }
    }
    details.logo = cleaned(firstPresent(info, "logo", "logo_path"));
    return details;
}

// Collects episodes from either shape in the order received, and sorts them only at the end, so
// neither branch has to care about season order.
SeriesInfo parseSeriesInfo(const json &answer)
{
    SeriesInfo info;
    if (const json *episodes = present(answer, "episodes")) {
        if (episodes->is_object()) {
            for (auto season = episodes->begin(); season != episodes->end(); ++season) {
                if (!season->is_array())
                    continue;
                // The member name is the season number: "2" gives 2, and a name that is not a
                // number gives 0.
                const int number = intFromText(QString::fromStdString(season.key()));
                for (const json &element : *season) {
                    if (element.is_object())
                        info.episodes.append(parseEpisode(element, number));
                }
            }
        } else if (episodes->is_array()) {
            // A list of season lists (or a flat list of episodes): each episode's own "season" when
            // it has a readable one, else the list's position.
            int position = 0;
            for (const json &element : *episodes) {
                // Counted for every element, even one that is skipped, so a season list keeps its
                // place: after a null first element, the second list is still season 2.
                ++position;
                const auto seasonOf = [&](const json &episode) {
                    return int(integerOf(present(episode, "season")).value_or(position));
                };
                if (element.is_object()) {
                    // In a flat list the position would number the episode rather than the season,
                    // so an episode without a readable season goes to season 1.
                    info.episodes.append(parseEpisode(element, int(integerOf(present(element, "season")).value_or(1))));
                } else if (element.is_array()) {
                    for (const json &episode : element) {
                        if (episode.is_object())
                            info.episodes.append(parseEpisode(episode, seasonOf(episode)));
                    }
                }
            }
        }
    }
    // Stability matters for equal numbers: episodes whose number could not be read all carry 0 and
    // keep the provider's order among themselves.
    std::stable_sort(info.episodes.begin(), info.episodes.end(), [](const Episode &a, const Episode &b) {
        if (a.season != b.season)
            return a.season < b.season;
        return a.episodeNumber < b.episodeNumber;
    });
    if (const json *details = present(answer, "info"))
        info.details = parseDetails(*details);
    return info;
}

// ---- TitleDetailsService ----

namespace {

qint64 optionalBytes(const std::optional<QString> &text)
{
    return text ? textBytes(*text) : 0;
}

// Estimates the memory of one cache entry for the byte bound of m_series. A new text field in
// TitleDetails or Episode has to be added here too, or entries will be counted too small.
qint64 seriesBytes(const SeriesInfo &info)
{
    const TitleDetails &d = info.details;
    qint64 bytes = 256 + optionalBytes(d.plot) + optionalBytes(d.year) + optionalBytes(d.duration)
                   + optionalBytes(d.genre) + optionalBytes(d.rating) + optionalBytes(d.backdrop)
                   + optionalBytes(d.logo);
    for (const Episode &episode : info.episodes) {
        bytes += qint64(sizeof(Episode)) + textBytes(episode.id) + textBytes(episode.title)
                 + optionalBytes(episode.containerExtension) + optionalBytes(episode.still)
                 + optionalBytes(episode.duration);
    }
    return bytes;
}

} // namespace

TitleDetailsService::TitleDetailsService(PlayerApiClient *client, const QString &username, QObject *parent,
                                         const QString &dataDir)
    : QObject(parent)
    , m_client(client)
    , m_file(new DetailsFile(username, this, dataDir))
    , m_series(maxSeries, maxSeriesBytes, &seriesBytes)
{
}

TitleDetailsService::~TitleDetailsService() = default;

std::optional<TitleDetails> TitleDetailsService::knownMovieDetails(const QString &id) const
{
    if (const auto record = m_file->record(id))
        return TitleDetails::fromRecord(*record);
    return std::nullopt;
}

// Hands out a copy, so the caller's value does not depend on the entry staying in the cache.
std::optional<SeriesInfo> TitleDetailsService::knownSeriesInfo(const QString &id) const
{
    if (const SeriesInfo *info = m_series.find(id))
        return *info;
    return std::nullopt;
}

// The id is taken by value because the coroutine still needs it after suspending, when a caller's
// temporary would be gone.
QCoro::Task<TitleDetails> TitleDetailsService::movieDetails(QString id)
{
    if (auto known = knownMovieDetails(id))
        co_return *known;
    // Either object may be destroyed while the request is pending. These guarded pointers live in
    // the coroutine frame, so they can be tested afterwards without touching this.
    QPointer<TitleDetailsService> self(this);
    QPointer<PlayerApiClient> client = m_client;
    if (!client)
        co_return TitleDetails{};
    TitleDetails details;
    try {
        PlayerApiClient::Parameters parameters;
        parameters.append({u"vod_id"_s, id});
        const json answer = co_await client->requestJson(u"get_vod_info"_s, parameters);
        if (const json *info = JsonText::member(answer, "info"))
            details = parseDetails(*info);
    } catch (const std::exception &error) {
        qCWarning(lcDetails).noquote() << u"erro: get_vod_info failed:"_s << QString::fromUtf8(error.what());
        // A failed request is not stored, so it cannot pass for a known title later.
        co_return TitleDetails{};
    }
    if (self && (details.plot || details.backdrop || details.year))
        self->m_file->put(id, details.toRecord());
    co_return details;
}

// Unlike movieDetails, nothing is caught here: a request failure reaches the awaiting caller, who
// can then tell it from a series without episodes.
QCoro::Task<SeriesInfo> TitleDetailsService::seriesInfo(QString id)
{
    if (auto known = knownSeriesInfo(id))
        co_return *known;
    QPointer<TitleDetailsService> self(this);
    QPointer<PlayerApiClient> client = m_client;
    if (!client)
        throw RequestError(RequestError::Kind::Connection, u"the account was signed out"_s);
    PlayerApiClient::Parameters parameters;
    parameters.append({u"series_id"_s, id});
    const json answer = co_await client->requestJson(u"get_series_info"_s, parameters);
    SeriesInfo info = parseSeriesInfo(answer);
    // An answer with neither episodes nor a plot is returned but not cached, so the next call asks
    // again.
    if (self && (!info.episodes.isEmpty() || info.details.plot))
        self->m_series.insert(id, info);
    co_return info;
}

QCoro::Task<void> TitleDetailsService::loadDetailsFile()
{
    co_await m_file->load();
}
