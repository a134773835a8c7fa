/*
 * Asks a backend which titles a streaming provider carries, matches the answered lines against the
 * user's catalogs and keeps both in memory. providerTitles joins the steps: cached matches first,
 * then fetchProviderLines, then indexing and matching away from the interface thread, then
 * storing. Lines are cached by provider id, matches by provider key and the identity of both
 * catalogs, so a reloaded catalog repeats the matching but not a request whose lines are kept.
 * prefetchProviders takes the same path for the provider table. Logo sizing and genre counting
 * stand apart from these caches.
 */
#include "home/StreamingProviders.h"

#include "base/Config.h"
#include "base/HttpFetch.h"
#include "base/JsonText.h"
#include "base/Logging.h"
#include "text/TitleSearch.h"

#include <QDebug>
#include <QSet>
#include <QTimer>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

// A missing member, or one that is not an array, gives an empty list, so an answer with only one
// usable list still counts.
QList<TitleLine> linesOf(const json &value, const char *name)
{
    QList<TitleLine> lines;
    if (const json *list = JsonText::member(value, name); list && list->is_array()) {
        for (const json &element : *list)
            lines.append(JsonText::textOf(&element));
    }
    return lines;
}

QCoro::Task<void> pause(std::chrono::milliseconds duration)
{
    // The timer lives in the coroutine frame, so it survives the suspension it is awaited in.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace

const QList<StreamingProvider> &StreamingProvider::all()
{
    // Built on the first call and constant afterwards. Ids and keys must stay unique, because
    // m_lines is keyed by the id and m_matches by the key. prefetchProviders asks in this order.
    static const QList<StreamingProvider> table = {
        {u"netflix"_s, 8, u"Netflix"_s, u"streaming/netflix.png"_s, QColor(0xFF, 0xFF, 0xFF), 3.692},
        {u"prime"_s, 119, u"Prime Video"_s, u"streaming/prime-video.png"_s, QColor(0xFF, 0xFF, 0xFF), 3.25},
        {u"appletv"_s, 350, u"Apple TV+"_s, u"streaming/apple-tv.png"_s, QColor(0x00, 0x00, 0x00), 2.642},
        {u"crunchyroll"_s, 283, u"Crunchyroll"_s, u"streaming/crunchyroll.png"_s, QColor(0xF4, 0x75, 0x21), 6.152},
        {u"disney"_s, 337, u"Disney+"_s, u"streaming/disney-plus.png"_s, QColor(0xFF, 0xFF, 0xFF), 1.842},
        {u"globoplay"_s, 307, u"Globoplay"_s, u"streaming/globoplay.png"_s, QColor(0x00, 0x00, 0x00), 4.65},
        {u"hbomax"_s, 1899, u"HBO Max"_s, u"streaming/hbo-max.png"_s, QColor(0x0D, 0x01, 0x18), 1.387},
        {u"paramount"_s, 531, u"Paramount+"_s, u"streaming/paramount-plus.png"_s, QColor(0x00, 0x09, 0x1A), 4.35},
    };
    return table;
}

// The match is exact, including case.
std::optional<StreamingProvider> StreamingProvider::byKey(const QString &key)
{
    for (const StreamingProvider &provider : all()) {
        if (provider.key == key)
            return provider;
    }
    return std::nullopt;
}

QSizeF StreamingProvider::logoBox(double aspect)
{
    // A zero or negative aspect falls back to 3, the default of logoAspect, which keeps the
    // divisions below valid.
    const double r = aspect > 0 ? aspect : 3;
    // With a width of h * r the area is h * h * r, so this height gives 3200. Aspect 2 gives h =
    // 40 and w = 80, returned as 113.6 by 56.8. Aspect 1 would give about 56.6 and is held at 48.
    double h = std::min(std::sqrt(3200.0 / r), 48.0);
    double w = h * r;
    // Wide logos are limited by width and keep their aspect at a smaller area: aspect 5 asks for
    // about 126 and becomes 112 by 22.4.
    if (w > 112) {
        w = 112;
        h = 112 / r;
    }
    return QSizeF(w * 1.42, h * 1.42);
}

StreamingCatalog &StreamingCatalog::instance()
{
    // The backend address is read from Config once, on the first call.
    static StreamingCatalog catalog(Config::instance().backendUrl);
    return catalog;
}

StreamingCatalog::StreamingCatalog(QString backendUrl)
    : m_backendUrl(std::move(backendUrl))
{
}

void StreamingCatalog::clearForTests()
{
    m_lines.clear();
    m_matches.clear();
}

QCoro::Task<ProviderLines> StreamingCatalog::fetchProviderLines(int id)
{
    // Nothing is awaited before this return or the next one, so a cached answer or an empty
    // backend address ends the call without a request.
    if (const auto it = m_lines.constFind(id); it != m_lines.cend())
        co_return *it;
    // Without a backend there is nobody to ask: the page says the catalog has nothing right now.
    if (m_backendUrl.isEmpty())
        co_return ProviderLines{};
    const QString url = m_backendUrl + u"/streaming/"_s + QString::number(id) + u"?region=BR"_s;
    ProviderLines lines;
    try {
        // Whatever the status, a body with the two lists counts (unknown services answer 404 with empty
        // lists).
        const HttpAnswer answer =
            co_await HttpFetch::exchange(HttpFetch::Method::Get, HttpFetch::plainRequest(url), {}, m_limit);
        const json value = JsonText::parse(HttpFetch::decodeText(answer.body, answer.contentType).toUtf8());
        // Unparsable text comes back as a discarded value here, not as an exception, so it needs
        // its own test beside the catch below.
        if (value.is_discarded()) {
            qCWarning(lcHome).noquote() << u"erro: the streaming list of %1 is not JSON"_s.arg(id);
            co_return ProviderLines{};
        }
        lines.movies = linesOf(value, "m");
        lines.series = linesOf(value, "s");
    } catch (const std::exception &failure) {
        // Caught here because the exception would otherwise reach whoever awaits this task.
        // providerTitles takes the two empty lists as nothing to match.
        qCWarning(lcHome).noquote() << u"erro: the streaming list of %1 failed: %2"_s.arg(id).arg(QString::fromUtf8(failure.what()));
        co_return ProviderLines{};
    }
    // One non-empty list is enough to keep the answer. An empty answer is not stored, so the next
    // call asks again.
    if (!lines.isEmpty())
        m_lines.insert(id, lines);
    co_return lines;
}

std::optional<ProviderMatches> StreamingCatalog::cachedTitles(const QString &key, const Catalog &movies,
                                                              const Catalog &series) const
{
    const auto it = m_matches.constFind(key);
    // Both identities must agree: reloading only the series catalog also makes the movie matches
    // stale. The pointers are compared and never followed, and a stale entry stays until
    // providerTitles replaces it.
    if (it == m_matches.cend() || it->movies != movies.identity() || it->series != series.identity())
        return std::nullopt;
    return it->matches;
}

namespace {

// A plain function, not a lambda: g++ 12 destroys a lambda written inside a co_await expression twice.
ProviderMatches matchLines(const ProviderLines &lines, const Catalog &movies, const Catalog &series)
{
    return ProviderMatches{resolveTitleLines(lines.movies, movies), resolveTitleLines(lines.series, series)};
}

} // namespace

// The parameters are values because the coroutine outlasts the calling expression; references
// could dangle after the first suspension.
QCoro::Task<ProviderMatches> StreamingCatalog::providerTitles(StreamingProvider provider, Catalog movies, Catalog series)
{
    if (auto cached = cachedTitles(provider.key, movies, series))
        co_return *cached;
    const ProviderLines lines = co_await fetchProviderLines(provider.id);
    if (lines.isEmpty())
        co_return ProviderMatches{}; // not kept, and nothing to wait for
    // Matching indexes both catalogs the first time (about a second for 250,000 titles): off the
    // interface thread, so the page and its animations keep drawing, and only once, shared with the
    // browser and the movie pages.
    QFuture<void> moviesIndexed = prepareCatalogIndexes(movies);
    // Started before the first one is awaited, so the two can run side by side.
    QFuture<void> seriesIndexed = prepareCatalogIndexes(series);
    co_await moviesIndexed;
    co_await seriesIndexed;
    // QtConcurrent::run copies its arguments, so the worker has its own lines and catalog handles.
    // m_matches is touched only after the await, back on the awaiting thread.
    const ProviderMatches matches = co_await QtConcurrent::run(&matchLines, lines, movies, series);
    // Replaces the entry of this key, so each provider holds matches for one pair of catalogs.
    // Lines that matched no title are stored too, which spares matching them again.
    m_matches.insert(provider.key, Entry{movies.identity(), series.identity(), matches});
    co_return matches;
}

QCoro::Task<void> StreamingCatalog::prefetchProviders(Catalog movies, Catalog series)
{
    // One provider is finished before the next begins, with a pause between them that leaves the
    // event loop free. A provider whose answer was empty was not cached, so another run asks for
    // it again.
    for (const StreamingProvider &provider : StreamingProvider::all()) {
        if (cachedTitles(provider.key, movies, series))
            continue;
        co_await providerTitles(provider, movies, series);
        co_await pause(prefetchPause);
    }
}

namespace ProviderFilter {

QList<std::pair<int, int>> genreCounts(const QList<ResolvedTitle> &titles)
{
    QList<std::pair<int, int>> counts; // in order of first appearance
    // Maps a genre to its index in counts. Titles with genres {7, 9} and {9, 9} give 7 once and 9
    // twice, returned as (9, 2), (7, 1).
    QHash<int, qsizetype> position;
    for (const ResolvedTitle &title : titles) {
        QSet<int> seen; // a line naming a genre twice still counts once
        for (const int genre : title.genreIds) {
            if (seen.contains(genre))
                continue;
            seen.insert(genre);
            const auto it = position.constFind(genre);
            if (it == position.cend()) {
                // The size before the append is the index the new pair gets.
                position.insert(genre, counts.size());
                counts.append({genre, 1});
            } else {
                ++counts[*it].second;
            }
        }
    }
    // Sorting has to wait until counting is done, because it makes the indexes in position wrong.
    // The sort must be stable to keep ties in order of first appearance.
    std::stable_sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return counts;
}

std::optional<int> effectiveGenre(const QList<std::pair<int, int>> &genres, std::optional<int> selected)
{
    // A choice that is no longer counted is passed over, not treated as an error: with (9, 2), (7,
    // 1), selecting 7 gives 7 and selecting 5 gives 9.
    if (selected) {
        for (const auto &entry : genres) {
            if (entry.first == *selected)
                return selected;
        }
    }
    if (!genres.isEmpty())
        return genres.first().first;
    return std::nullopt;
}

} // namespace ProviderFilter
