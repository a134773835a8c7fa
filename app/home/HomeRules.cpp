/*
 * Works out lists and progress values for the home page from two catalogs and the stored progress
 * entries. newestRows feeds heroList, while titleOfEntry and visibleContinueEntries turn a
 * progress entry into a title id and then into a catalog row through rowsOfIds. Nothing is
 * remembered between calls. A null catalog is accepted wherever one is passed, and a title that
 * cannot be found is a normal result.
 */
#include "home/HomeRules.h"

#include "playback/StreamAddress.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace HomeRules {

namespace {

// Movie entries carry the title id after this prefix in their key. Series entries are told by
// seriesId, which is tested first.
const QString movieKeyPrefix = u"filmes:"_s;

bool hidden(const Catalog &catalog, qsizetype row, bool hideAdult)
{
    // The cheap tests come first because newestRows asks row by row: the category id is converted
    // to a QString only when there is something to hide.
    if (!hideAdult || catalog.adultCategoryIds().isEmpty())
        return false;
    return catalog.adultCategoryIds().contains(QString::fromUtf8(catalog.categoryIdUtf8(row)));
}

/// Rows of the given ids, found with one walk over the catalog (a few ids against up to hundreds of
/// thousands of titles: cheaper than indexing them all).
QHash<QByteArray, qsizetype> rowsOfIds(const Catalog &catalog, const QList<QByteArray> &ids)
{
    QHash<QByteArray, qsizetype> rows;
    if (catalog.isNull() || ids.isEmpty())
        return rows;
    // -1 marks an id not found yet.
    for (const QByteArray &id : ids)
        rows.insert(id, -1);
    // Counted from the hash, where repeated ids have collapsed: three ids with one repeated give
    // 2, so the walk can stop once both are found.
    qsizetype missing = rows.size();
    for (qsizetype row = 0; row < catalog.size() && missing > 0; ++row) {
        const QByteArrayView id = catalog.idUtf8(row);
        // fromRawData wraps the catalog's bytes without copying them, which counts in a loop this
        // long. The wrapped key serves only the lookup and is not stored.
        const auto it = rows.find(QByteArray::fromRawData(id.data(), id.size()));
        // The first row with an id wins. A later row with the same id finds a value of 0 or more,
        // so missing is not lowered twice for one id.
        if (it != rows.end() && *it < 0) {
            *it = row;
            --missing;
        }
    }
    // Ids without a row stay at -1, and a null catalog gives an empty hash. Callers read with
    // value(id, -1), which covers both.
    return rows;
}

} // namespace

QList<quint32> newestRows(const Catalog &catalog, int count, bool hideAdult)
{
    QList<quint32> rows;
    if (catalog.isNull())
        return rows;
    // count limits the rows kept, not the rows looked at: with only rows 0 to 2 hidden, a count of
    // 10 gives rows 3 to 12.
    for (qsizetype row = 0; row < catalog.size() && rows.size() < count; ++row) {
        if (!hidden(catalog, row, hideAdult))
            rows.append(quint32(row));
    }
    return rows;
}

QList<CatalogItem> heroList(const Catalog &movies, const Catalog &series, bool hideAdult)
{
    const QList<quint32> m = newestRows(movies, heroPool, hideAdult);
    const QList<quint32> s = newestRows(series, heroPool, hideAdult);
    QList<CatalogItem> list;
    // l indexes both lists. Two movies and ten series give M0 S0 M1 S1 S2 S3.
    for (qsizetype l = 0; list.size() < heroSize && (l < m.size() || l < s.size()); ++l) {
        if (l < m.size())
            list.append(movies.item(m[l]));
        // The size is tested again because the movie just added may have taken the last place, as
        // it would with an odd heroSize.
        if (list.size() < heroSize && l < s.size())
            list.append(series.item(s[l]));
    }
    return list;
}

QString remainingTime(qint64 position, qint64 duration)
{
    // A position past the end gives 0 and reads "0m" instead of a negative time.
    const qint64 r = std::clamp<qint64>(duration - position, 0, 2147483648LL);
    const qint64 h = r / 3600;
    // Minutes are rounded after the hours are split off and do not carry over: 3599 seconds left
    // give h = 0 and m = 60, so "60m".
    const qint64 m = qint64(std::floor(double(r % 3600) / 60.0 + 0.5));
    if (h == 0)
        return QString::number(m) + u'm';
    return QString::number(h) + u"h "_s + QString::number(m) + u'm';
}

double watchedFraction(qint64 position, qint64 duration)
{
    // Keeps zero and negative durations out of the division.
    if (duration < 1)
        return 0.0;
    return std::clamp(double(position) / double(duration), 0.0, 1.0);
}

QString retargetAddress(const QString &stored, const ServerCredentials &credentials)
{
    return addressForAccount(stored, credentials);
}

CatalogItem titleOfEntry(const ProgressEntry &entry, const Catalog &movies, const Catalog &series)
{
    QByteArray id;
    const Catalog *catalog = nullptr;
    if (entry.seriesId) {
        id = entry.seriesId->toUtf8();
        catalog = &series;
    } else if (entry.key.startsWith(movieKeyPrefix)) {
        id = entry.key.mid(movieKeyPrefix.size()).toUtf8();
        catalog = &movies;
    } else {
        return {};
    }
    // A title missing from the catalog costs a walk over all its rows, so this suits single
    // lookups; visibleContinueEntries batches its ids instead.
    const qsizetype row = rowsOfIds(*catalog, {id}).value(id, -1);
    return row < 0 ? CatalogItem() : catalog->item(row);
}

QList<ProgressEntry> visibleContinueEntries(const QList<ProgressEntry> &entries, const Catalog &movies,
                                            const Catalog &series, bool hideAdult)
{
    const bool moviesAdult = !movies.isNull() && !movies.adultCategoryIds().isEmpty();
    const bool seriesAdult = !series.isNull() && !series.adultCategoryIds().isEmpty();
    // When nothing can be hidden, the entries go back untouched and neither catalog is walked.
    if (!hideAdult || (!moviesAdult && !seriesAdult))
        return entries;

    // Ids are gathered first so that each catalog is walked at most once, however many entries
    // there are.
    QList<QByteArray> movieIds;
    QList<QByteArray> seriesIds;
    for (const ProgressEntry &entry : entries) {
        if (entry.seriesId)
            seriesIds.append(entry.seriesId->toUtf8());
        else if (entry.key.startsWith(movieKeyPrefix))
            movieIds.append(entry.key.mid(movieKeyPrefix.size()).toUtf8());
    }
    // A kind without adult categories gets an empty hash: its lookups give -1 and its entries are
    // kept.
    const QHash<QByteArray, qsizetype> movieRows = moviesAdult ? rowsOfIds(movies, movieIds) : QHash<QByteArray, qsizetype>();
    const QHash<QByteArray, qsizetype> seriesRows = seriesAdult ? rowsOfIds(series, seriesIds) : QHash<QByteArray, qsizetype>();

    QList<ProgressEntry> kept;
    for (const ProgressEntry &entry : entries) {
        if (entry.seriesId) {
            const qsizetype row = seriesRows.value(entry.seriesId->toUtf8(), -1);
            // The row test must come first, since hidden would otherwise read the category of row
            // -1.
            if (row >= 0 && hidden(series, row, true))
                continue;
        } else if (entry.key.startsWith(movieKeyPrefix)) {
            const qsizetype row = movieRows.value(entry.key.mid(movieKeyPrefix.size()).toUtf8(), -1);
            if (row >= 0 && hidden(movies, row, true))
                continue;
        }
        kept.append(entry);
    }
    return kept;
}

} // namespace HomeRules
