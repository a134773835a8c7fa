/*
 * Turns "title|year|alternative|genres" lines into entries of a loaded catalog, and asks an HTTP
 * backend for such lines and for title logos. A request method first looks in a bounded cache,
 * then sends a GET, and stores only what the backend really answered. Requests for similar titles
 * also pass through a table of running tasks, so askers with the same key wait on one fetch. The
 * rail at the end only reads the cache: similarTitles has to finish for the same title and year
 * before its lines can show up there.
 */
#include "text/Metadata.h"

#include "base/HttpFetch.h"
#include "base/Logging.h"
#include "base/RequestError.h"
#include "base/Config.h"
#include "base/JsonText.h"
#include "base/TextCase.h"
#include "text/TitleDetails.h"
#include "text/TitleSearch.h"
#include "text/TitleText.h"

#include <QDebug>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <cstdlib>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

// ---- GenreNames ----

const QList<std::pair<int, QString>> &GenreNames::entries()
{
    static const QList<std::pair<int, QString>> table = {
        {28, u"Ação"_s},          {12, u"Aventura"_s},          {16, u"Animação"_s},
        {35, u"Comédia"_s},       {80, u"Crime"_s},             {99, u"Documentário"_s},
        {18, u"Drama"_s},         {10751, u"Família"_s},        {14, u"Fantasia"_s},
        {36, u"História"_s},      {27, u"Terror"_s},            {10402, u"Música"_s},
        {9648, u"Mistério"_s},    {10749, u"Romance"_s},        {878, u"Ficção científica"_s},
        {10770, u"Filme de TV"_s}, {53, u"Suspense"_s},         {10752, u"Guerra"_s},
        {37, u"Faroeste"_s},      {10759, u"Ação e aventura"_s}, {10762, u"Infantil"_s},
        {10763, u"Jornalismo"_s}, {10764, u"Reality show"_s},   {10765, u"Ficção e fantasia"_s},
        {10766, u"Novela"_s},     {10767, u"Talk show"_s},      {10768, u"Guerra e política"_s},
    };
    return table;
}

bool GenreNames::contains(int id)
{
    for (const auto &entry : entries()) {
        if (entry.first == id)
            return true;
    }
    return false;
}

QString GenreNames::name(int id)
{
    for (const auto &entry : entries()) {
        if (entry.first == id)
            return entry.second;
    }
    return {};
}

// ---- resolveTitleLines ----

namespace {

int integerOrZero(QStringView text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : 0;
}

struct ParsedLine
{
    QString title;
    QString year;
    QString alternative;
    QList<int> genreIds;
};

// Splits by position and keeps empty fields: "Duna|2021||878,x,12" gives an empty alternative and
// the genres 878 and 12. The piece "x" reads as 0, which is not in the genre table, so it is
// dropped like an unknown id.
ParsedLine parseLine(const TitleLine &line)
{
    const QStringList fields = line.split(u'|');
    ParsedLine parsed;
    parsed.title = fields.value(0);
    parsed.year = fields.value(1);
    parsed.alternative = fields.value(2);
    // Kept in a named variable because the pieces split from it below are views into its text.
    const QString genres = fields.value(3);
    if (!genres.isEmpty()) {
        for (const QStringView piece : QStringView(genres).split(u',')) {
            const int id = integerOrZero(piece);
            if (GenreNames::contains(id))
                parsed.genreIds.append(id);
        }
    }
    return parsed;
}

} // namespace

QList<ResolvedTitle> resolveTitleLines(const QList<TitleLine> &lines, const Catalog &catalog)
{
    QList<ResolvedTitle> resolved;
    if (catalog.isNull() || lines.isEmpty())
        return resolved;
    // Shared by all lines, so an item matched by an earlier line cannot be taken again by a later
    // one.
    QSet<QString> used;
    for (const TitleLine &line : lines) {
        const ParsedLine parsed = parseLine(line);
        const int lineYear = integerOrZero(parsed.year);
        QStringList candidates{parsed.title};
        if (!parsed.alternative.isEmpty())
            candidates.append(parsed.alternative);
        // The alternative title gets its turn only when no row found by the main title was
        // acceptable.
        for (const QString &candidate : std::as_const(candidates)) {
            const QString key = matchKey(candidate);
            // A title with no Latin letters or digits has an empty key; matching it would pair it
            // with any other such title, so it matches nothing.
            if (key.isEmpty())
                continue;
            bool taken = false;
            for (const quint32 row : porNomeRows(catalog, key)) {
                const QString id = QString::fromUtf8(catalog.idUtf8(row));
                // Skips to the next row instead of giving up, so two lines with the same title can
                // resolve to two different catalog entries.
                if (used.contains(id))
                    continue;
                // With a line year of 2021, an item marked 2020 or 2022 passes and one marked 2019
                // is passed over. An item without a year in its name passes, and a line without a
                // year skips the test.
                if (!parsed.year.isEmpty()) {
                    if (const auto itemYear = yearInTitle(catalog.name(row)); itemYear && std::abs(*itemYear - lineYear) > 1)
                        continue;
                }
                used.insert(id);
                resolved.append(ResolvedTitle{catalog.item(row), parsed.genreIds});
                taken = true;
                break;
            }
            if (taken)
                break;
        }
    }
    return resolved;
}

QList<ResolvedTitle> filterResolvedTitles(const QList<ResolvedTitle> &titles, QStringView query,
                                          std::optional<int> genre)
{
    QList<ResolvedTitle> kept;
    const QString key = matchKey(query);
    for (const ResolvedTitle &title : titles) {
        // The length is that of the match key, not of the typed text, so a query of punctuation
        // alone still lists by genre. From two characters on, the genre is ignored and the search
        // covers all the titles given.
        const bool keep = key.size() < 2 ? (!genre || title.genreIds.contains(*genre))
                                         : matchKey(title.item.name()).contains(key);
        if (keep)
            kept.append(title);
    }
    return kept;
}

// ---- MetadataService ----

MetadataService &MetadataService::instance()
{
    // Built on the first call, which is when the backend address is read; the service keeps that
    // copy from then on.
    static MetadataService service(Config::instance().backendUrl);
    return service;
}

MetadataService::MetadataService(QString backendUrl)
    : m_backendUrl(std::move(backendUrl))
    , m_logos(maxLogos, maxLogoBytes, &textBytes)
    , m_similar(maxSimilar, maxSimilarBytes, [](const QList<TitleLine> &lines) {
        // The fixed 32 gives even an empty list a weight against the byte limit.
        qint64 bytes = 32;
        for (const TitleLine &line : lines)
            bytes += textBytes(line);
        return bytes;
    })
{
}

QString MetadataService::similarKey(const QString &title, const QString &year)
{
    // Both the writer and the readers of m_similar build their keys here, so " Duna " and "duna"
    // with year 2021 meet at "f|duna|2021". The year is used exactly as passed.
    return u"f|"_s + lowerCased(title.trimmed()) + u'|' + year;
}

std::optional<QList<TitleLine>> MetadataService::cachedSimilarTitles(const QString &title, const QString &year) const
{
    // Hands out a copy, so the caller holds no pointer into the cache.
    if (const QList<TitleLine> *lines = m_similar.find(similarKey(title, year)))
        return *lines;
    return std::nullopt;
}

std::optional<QString> MetadataService::logoFromAnswer(const HttpAnswer &answer)
{
    // The two empty results differ for titleLogo: nullopt is not cached and the next call asks
    // again, while an empty text is remembered as "no logo".
    if (answer.status != 200)
        return std::nullopt;
    const json value = JsonText::parse(HttpFetch::decodeText(answer.body, answer.contentType).toUtf8());
    if (value.is_discarded())
        return std::nullopt;
    QString logo;
    if (value.is_object()) {
        logo = JsonText::memberText(value, "logo");
        if (!logo.startsWith(u"http://") && !logo.startsWith(u"https://"))
            logo.clear();
    }
    return logo;
}

QCoro::Task<std::optional<QString>> MetadataService::titleLogo(QString title, QString year, bool isSeries)
{
    const QString t = title.trimmed();
    // Without a backend there is nobody to ask: the title simply has no logo.
    if (t.isEmpty() || m_backendUrl.isEmpty())
        co_return QString();
    // The series flag keeps a film and a series of the same name and year apart. Unlike
    // similarKey, letter case is preserved here.
    const QString key = t + u'|' + year + u'|' + (isSeries ? u"true"_s : u"false"_s);
    if (const QString *logo = m_logos.find(key))
        co_return *logo;

    QUrl url(m_backendUrl + u"/tmdb/meta"_s);
    QUrlQuery query;
    // Encoded beforehand so that characters with a meaning in a query, such as "&", "+" and "%",
    // arrive as part of the title: "Tom & Jerry" becomes "Tom%20%26%20Jerry".
    query.addQueryItem(u"name"_s, QString::fromLatin1(QUrl::toPercentEncoding(t)));
    query.addQueryItem(u"year"_s, QString::fromLatin1(QUrl::toPercentEncoding(year)));
    query.addQueryItem(u"series"_s, isSeries ? u"1"_s : u"0"_s);
    url.setQuery(query);
    try {
        const HttpAnswer answer = co_await HttpFetch::exchange(HttpFetch::Method::Get, HttpFetch::plainRequest(url.toString(QUrl::FullyEncoded)), {}, m_logoTimeout);
        const std::optional<QString> logo = logoFromAnswer(answer);
        if (logo)
            m_logos.insert(key, *logo);
        co_return logo;
    } catch (const std::exception &error) {
        qCWarning(lcMeta).noquote() << u"erro: logo request failed:"_s << QString::fromUtf8(error.what());
        co_return std::nullopt;
    }
}

QCoro::Task<QList<TitleLine>> MetadataService::similarTitles(QString title, QString year)
{
    const QString t = title.trimmed();
    if (t.isEmpty() || m_backendUrl.isEmpty())
        co_return QList<TitleLine>();
    const QString key = similarKey(t, year);
    if (const QList<TitleLine> *lines = m_similar.find(key))
        co_return *lines;
    SharedTask<QList<TitleLine>> pending = m_similarInFlight.value(key);
    if (!pending.isValid()) {
        pending = SharedTask<QList<TitleLine>>(fetchSimilar(key, t, year));
        // The fetch starts running at once and may end without ever suspending. Its own removal
        // from the table has then already happened, so inserting it now would leave a finished
        // task there for good.
        if (!pending.isFinished())
            m_similarInFlight.insert(key, pending);
    }
    auto waiting = pending.result();
    co_return co_await std::move(waiting);
}

// Parameters are taken by value because the coroutine outlives the call that starts it and needs
// its own copies after the wait.
QCoro::Task<QList<TitleLine>> MetadataService::fetchSimilar(QString key, QString title, QString year)
{
    QUrl url(m_backendUrl + u"/tmdb/similares"_s);
    QUrlQuery query;
    query.addQueryItem(u"name"_s, QString::fromLatin1(QUrl::toPercentEncoding(title)));
    if (!year.isEmpty())
        query.addQueryItem(u"year"_s, QString::fromLatin1(QUrl::toPercentEncoding(year)));
    url.setQuery(query);
    QList<TitleLine> lines;
    bool answered = false;
    try {
        const HttpAnswer answer = co_await HttpFetch::exchange(HttpFetch::Method::Get, HttpFetch::plainRequest(url.toString(QUrl::FullyEncoded)), {}, m_similarTimeout);
        if (answer.status == 200) {
            // Set on status 200 before the body is read, so an answer without an "itens" array is
            // cached as an empty list, while a failed request is not cached.
            answered = true;
            // Malformed UTF-8 is replaced rather than failing the whole answer.
            const json value = JsonText::parse(QString::fromUtf8(answer.body).toUtf8());
            if (const json *items = JsonText::member(value, "itens"); items && items->is_array()) {
                for (const json &element : *items)
                    lines.append(JsonText::textOf(&element));
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcMeta).noquote() << u"erro: similar titles request failed:"_s << QString::fromUtf8(error.what());
    }
    if (answered)
        m_similar.insert(key, lines);
    // Runs after success and after a caught failure alike. There is no suspension between storing
    // the lines and this removal, so a later asker finds the cached answer or starts a new
    // request.
    m_similarInFlight.remove(key);
    co_return lines;
}

// ---- similarForMovie ----

QList<CatalogItem> similarForMovie(const CatalogItem &movie, const TitleDetails &details, const Catalog &movies,
                                   bool adultHidden, const MetadataService &service)
{
    constexpr qsizetype limit = 10;
    QList<CatalogItem> list;
    // Seeded with the movie's own id, so the duplicate test also keeps the movie out of its own
    // rail.
    QSet<QString> used{movie.id()};
    // Both sources go through this one filter, which holds the limit, the cover and adult rules
    // and the uniqueness of ids.
    const auto add = [&](const CatalogItem &item) {
        if (list.size() >= limit || !item.hasIcon())
            return;
        if (adultHidden && !movies.isNull() && movies.isAdultCategory(item.categoryId()))
            return;
        if (used.contains(item.id()))
            return;
        used.insert(item.id());
        list.append(item);
    };

    // Title and year must be formed as they were for similarTitles, or the key misses and the rail
    // is filled from the category alone.
    if (const auto lines = service.cachedSimilarTitles(stripYearSuffix(movie.name()), details.year.value_or(QString()))) {
        for (const ResolvedTitle &resolved : resolveTitleLines(*lines, movies))
            add(resolved.item);
    }
    if (!movies.isNull()) {
        for (const quint32 row : movies.rowsOfCategory(movie.categoryId())) {
            // Stops before building more items, since add would refuse every further row of a
            // large category anyway.
            if (list.size() >= limit)
                break;
            add(movies.item(row));
        }
    }
    return list;
}
