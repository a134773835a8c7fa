/*
 * Watch progress lives as one JSON object in a single preference, and no decoded copy is held
 * between calls. Queries go through progressMap and readStored to decode. recordProgress and
 * removeProgress go through readForChange, edit a ProgressMap and hand it to write, which encodes
 * all of it and raises the revision. An empty map means nothing is stored, while nullopt means the
 * text could not be parsed; keeping the two apart is what stops a change from overwriting a
 * damaged value.
 */
#include "library/ProgressStore.h"

#include "base/JsonText.h"
#include "base/Logging.h"
#include "storage/PreferencesStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QDebug>
#include <QHash>
#include <QQmlEngine>
#include <QSet>

#include <algorithm>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

/// "k", "n", "u": text form, with absent or null reading as the text "null".
QString requiredText(const json &object, const char *key)
{
    const json *value = JsonText::member(object, key);
    if (!value || value->is_null())
        return u"null"_s;
    return JsonText::textOf(value);
}

/// "p", "d", "q": an integer, 0 when absent. false when present with another type.
bool readInteger(const json &object, const char *key, qint64 *out)
{
    const json *value = JsonText::member(object, key);
    if (!value) {
        *out = 0;
        return true;
    }
    // A stored 90.0 is a float to the JSON library and an explicit null is no integer either: both
    // return false, and decode then skips the whole entry.
    if (!value->is_number_integer())
        return false;
    *out = value->get<qint64>();
    return true;
}

/// Optional texts: absent or null is none; another type than text fails the decoding.
bool readOptionalText(const json &object, const char *key, std::optional<QString> *out)
{
    const json *value = JsonText::member(object, key);
    if (!value || value->is_null()) {
        out->reset();
        return true;
    }
    if (!value->is_string())
        return false;
    *out = QString::fromStdString(value->get_ref<const std::string &>());
    return true;
}

// Absent optionals are left out rather than written as null; readOptionalText takes both for none,
// so they survive a round trip.
json entryToJson(const ProgressEntry &entry)
{
    json object = json::object();
    object["k"] = entry.key.toStdString();
    object["n"] = entry.title.toStdString();
    // The address is reduced here, on encoding, so entries read from an older stored value are
    // reduced as well the next time any title is recorded or removed.
    object["u"] = ProgressStore::addressWithoutCredentials(entry.url).toStdString();
    object["p"] = entry.position;
    object["d"] = entry.duration;
    object["q"] = entry.watchedAt;
    if (entry.cover)
        object["c"] = entry.cover->toStdString();
    if (entry.seriesId)
        object["s"] = entry.seriesId->toStdString();
    if (entry.subtitle)
        object["st"] = entry.subtitle->toStdString();
    return object;
}

} // namespace

// Created on the first call and never deleted, so no destructor runs at program exit. The nullptr
// selects the process-wide preferences.
ProgressStore &ProgressStore::instance()
{
    static ProgressStore *store = new ProgressStore(nullptr);
    return *store;
}

ProgressStore *ProgressStore::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the object and delete it on shutdown, while C++
    // callers of instance() still hold it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

ProgressStore::ProgressStore(PreferencesStore *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

PreferencesStore &ProgressStore::preferences() const
{
    return m_preferences ? *m_preferences : PreferencesStore::instance();
}

qint64 ProgressStore::now() const
{
    return m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
}

// Returns a copy found by linear search, which stays cheap because recordProgress caps the map.
std::optional<ProgressEntry> ProgressMap::value(const QString &key) const
{
    const qsizetype at = m_keys.indexOf(key);
    if (at < 0)
        return std::nullopt;
    return m_entries[at];
}

// A replaced entry keeps its old slot, so stored order tells when a title was first added, not
// when it was last watched; recency comes from watchedAt alone.
void ProgressMap::insert(const QString &key, ProgressEntry entry)
{
    const qsizetype at = m_keys.indexOf(key);
    if (at >= 0) {
        m_entries[at] = std::move(entry);
        return;
    }
    m_keys.append(key);
    m_entries.append(std::move(entry));
}

bool ProgressMap::remove(const QString &key)
{
    const qsizetype at = m_keys.indexOf(key);
    if (at < 0)
        return false;
    removeAt(at);
    return true;
}

// Entry i belongs to key i, so both lists must shrink together at the same index.
void ProgressMap::removeAt(qsizetype i)
{
    m_keys.removeAt(i);
    m_entries.removeAt(i);
}

std::optional<ProgressMap> ProgressStore::decode(const QString &stored, qsizetype *skipped)
{
    if (skipped)
        *skipped = 0;
    const json root = JsonText::parse(stored.toUtf8());
    if (root.is_discarded() || !root.is_object())
        return std::nullopt;
    ProgressMap map;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const json &object = it.value();
        ProgressEntry entry;
        // The object check comes first because the readers look up members. A failure midway
        // leaves the entry half filled, which is harmless as it is dropped below.
        const bool readable = object.is_object() && readInteger(object, "p", &entry.position)
                              && readInteger(object, "d", &entry.duration) && readInteger(object, "q", &entry.watchedAt)
                              && readOptionalText(object, "c", &entry.cover)
                              && readOptionalText(object, "s", &entry.seriesId)
                              && readOptionalText(object, "st", &entry.subtitle);
        // One damaged entry must not cost the whole history.
        if (!readable) {
            // Skipped entries are not in the returned map, so the next write stores the value
            // without them.
            if (skipped)
                ++*skipped;
            continue;
        }
        entry.key = requiredText(object, "k");
        entry.title = requiredText(object, "n");
        entry.url = requiredText(object, "u");
        // The map is keyed by the member name, while entry.key comes from "k". encode writes both,
        // and removeProgress compares the latter.
        map.insert(QString::fromStdString(it.key()), std::move(entry));
    }
    return map;
}

QString ProgressStore::encode(const ProgressMap &map)
{
    // ordered_json keeps members in insertion order, so decoding gives the entries back in the
    // same order, which continueEntries relies on for ties.
    json root = json::object();
    for (qsizetype i = 0; i < map.size(); ++i)
        root[map.keyAt(i).toStdString()] = entryToJson(map.entries()[i]);
    return QString::fromUtf8(JsonText::compact(root));
}

QString ProgressStore::addressWithoutCredentials(const QString &url)
{
    // A provider's play address carries the user name and password as two path segments after the
    // kind; the address is kept without them and re-targeted to the account in use when played.
    static const QRegularExpression providerPath(u"^(https?://[^/]+)/(movie|series|live)/[^/]+/[^/]+/(.*[^/])$"_s);
    // Text that is no absolute URL is returned untouched, such as the "null" that requiredText
    // gives for a missing address.
    QUrl parsed(url);
    if (!parsed.isValid() || parsed.isRelative())
        return url;
    parsed.setUserInfo({});
    parsed.setQuery(QString()); // a redirect target's token
    parsed.setFragment(QString());
    const QString plain = parsed.toString(QUrl::FullyEncoded);
    // The path /movie/user/pass/55.mp4 becomes /movie/55.mp4. That result no longer matches, so
    // encoding it again changes nothing. Other addresses only lose their user info, query and
    // fragment.
    const QRegularExpressionMatch match = providerPath.match(plain);
    if (!match.hasMatch())
        return plain;
    return match.captured(1) + u'/' + match.captured(2) + u'/' + match.captured(3);
}

std::optional<ProgressMap> ProgressStore::readStored() const
{
    const auto stored = preferences().readText(preferenceKey.toString());
    if (!stored)
        return ProgressMap();
    qsizetype skipped = 0;
    std::optional<ProgressMap> map = decode(*stored, &skipped);
    // Reads happen on every list redraw: say it once per stored value, not on every read.
    const size_t fingerprint = qHash(*stored);
    if ((!map || skipped > 0) && fingerprint != m_reportedFingerprint) {
        m_reportedFingerprint = fingerprint;
        if (!map)
            qCWarning(lcProgress).noquote() << u"the stored progress cannot be read; it reads as empty"_s;
        else
            qCWarning(lcProgress).noquote() << u"skipped %1 unreadable entries of the stored progress"_s.arg(skipped);
    }
    return map;
}

ProgressMap ProgressStore::progressMap() const
{
    return readStored().value_or(ProgressMap());
}

std::optional<ProgressMap> ProgressStore::readForChange()
{
    if (std::optional<ProgressMap> map = readStored())
        return map;
    // Keeping the damaged value would block every later record and removal: it is kept in a file of
    // its own instead, and a new map starts.
    const QString stored = preferences().readText(preferenceKey.toString()).value_or(QString());
    const QString path = preferences().filePath();
    if (path.isEmpty()) {
        qCWarning(lcProgress).noquote() << u"not changed: the stored progress cannot be read and there is no folder to keep it in"_s;
        return std::nullopt;
    }
    const QString aside = QFileInfo(path).absolutePath() + u"/progresso.corrompido-"_s
                          + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s) + u".json"_s;
    QSaveFile file(aside);
    const QByteArray bytes = stored.toUtf8();
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial copy.
    // The empty map is returned only after the commit succeeded; returning it earlier would let
    // the caller overwrite the sole copy.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcProgress).noquote() << u"not changed: the stored progress cannot be read and could not be kept aside in %1 (%2)"_s.arg(aside, file.errorString());
        return std::nullopt;
    }
    // The damaged text is copied as it was, without passing through addressWithoutCredentials, so
    // access is limited to the owner.
    QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner);
    qCWarning(lcProgress).noquote() << u"the stored progress cannot be read: kept aside as %1, a new history starts"_s.arg(aside);
    return ProgressMap();
}

void ProgressStore::write(const ProgressMap &map)
{
    // Saved every few seconds while a title plays: the file is written with the next coalesced write.
    preferences().writeTextSoon(preferenceKey.toString(), encode(map));
    // Raised before the signal, so a listener that reads progressRevision gets the new number.
    ++m_revision;
    Q_EMIT progressRevisionChanged();
}

void ProgressStore::recordProgress(const QString &key, const QString &title, const QString &url, qint64 position,
                                   qint64 duration, const std::optional<QString> &cover,
                                   const std::optional<QString> &seriesId, const std::optional<QString> &subtitle)
{
    // Streams without a known length (live ones) have no progress.
    if (key.isEmpty() || duration <= 0)
        return;
    ProgressEntry entry{key, title, url, position, duration, now(), cover, seriesId, subtitle};
    std::optional<ProgressMap> stored = readForChange();
    if (!stored)
        return;
    ProgressMap map = std::move(*stored);
    // With a duration of 3600, positions 60 to 3480 are kept, and 59 or 3481 removes the entry. A
    // title shorter than 180 seconds never keeps one: at 150 the upper limit is 30, already below
    // the minimum.
    if (position > duration - finishedMargin || position < minimumPosition) {
        map.remove(key);
    } else {
        map.insert(key, std::move(entry));
        if (map.size() > maxEntries) {
            // Sorts indexes instead of entries, so the stored order of the survivors does not
            // change. On equal times the earlier slot is dropped first.
            QList<qsizetype> order(map.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
                return map.entries()[a].watchedAt < map.entries()[b].watchedAt;
            });
            QList<qsizetype> oldest = order.first(map.size() - maxEntries);
            // Removing from the highest index down keeps the remaining indexes valid: for 5 and 9,
            // removing 5 first would move the other entry to 8.
            std::sort(oldest.begin(), oldest.end(), std::greater<>());
            for (const qsizetype i : oldest)
                map.removeAt(i);
        }
    }
    // Also reached when remove found nothing, so listeners are notified then too.
    write(map);
}

int ProgressStore::positionOf(const QString &key) const
{
    const auto entry = progressMap().value(key);
    // decode does not check the range of "p": a negative position reads as 0 and a huge one as the
    // largest int.
    return entry ? int(std::clamp<qint64>(entry->position, 0, std::numeric_limits<int>::max())) : 0;
}

QList<ProgressEntry> ProgressStore::continueEntries() const
{
    QList<ProgressEntry> all = progressMap().entries();
    // New titles are appended: of two recorded within the same millisecond the later one comes first.
    std::reverse(all.begin(), all.end());
    // The sort must be stable, or the reversal above would not decide ties.
    std::stable_sort(all.begin(), all.end(),
                     [](const ProgressEntry &a, const ProgressEntry &b) { return a.watchedAt > b.watchedAt; });
    QList<ProgressEntry> kept;
    QSet<QString> seenSeries;
    for (ProgressEntry &entry : all) {
        // The list is newest first, so the first entry met for a series is its latest episode.
        // Entries without a series id are all kept.
        if (entry.seriesId) {
            if (seenSeries.contains(*entry.seriesId))
                continue;
            seenSeries.insert(*entry.seriesId);
        }
        kept.append(std::move(entry));
    }
    return kept;
}

QList<std::pair<CatalogItem, double>> ProgressStore::continueItems(CatalogKind kind, const Catalog &catalog) const
{
    QList<std::pair<CatalogItem, double>> items;
    if (catalog.isNull())
        return items;
    struct Wanted
    {
        QByteArray id;
        double fraction;
    };
    QList<Wanted> wanted;
    const QString moviePrefix = u"filmes:"_s;
    for (const ProgressEntry &entry : continueEntries()) {
        QString id;
        // The movie id is what follows the prefix: "filmes:42" gives "42". For series the
        // episode's own id is not used, since the catalog is searched by series.
        if (kind == CatalogKind::filmes && !entry.seriesId && entry.key.startsWith(moviePrefix))
            id = entry.key.mid(moviePrefix.size());
        else if (kind == CatalogKind::series && entry.seriesId)
            id = *entry.seriesId;
        else
            continue;
        // Stored numbers may be out of range: a duration below 1 gives 0 instead of a division by
        // zero, and a position past the end gives 1. 900 of 3600 gives 0.25.
        const double fraction =
            entry.duration < 1 ? 0.0 : std::clamp(double(entry.position) / double(entry.duration), 0.0, 1.0);
        wanted.append(Wanted{id.toUtf8(), fraction});
    }
    if (wanted.isEmpty())
        return items;

    // Look the few wanted ids up with one walk over the catalog instead of indexing all of it.
    QHash<QByteArray, qsizetype> rowOfId;
    // -1 marks an id that is wanted but not found yet.
    for (const Wanted &w : std::as_const(wanted))
        rowOfId.insert(w.id, -1);
    for (qsizetype row = 0; row < catalog.size(); ++row) {
        const QByteArrayView id = catalog.idUtf8(row);
        // fromRawData wraps the catalog's bytes without copying them for every row. The key serves
        // only this lookup and must not be stored, as it does not own its data.
        const auto it = rowOfId.find(QByteArray::fromRawData(id.data(), id.size()));
        // When an id occurs in several rows, the first one wins.
        if (it != rowOfId.end() && *it < 0)
            *it = row;
    }
    QSet<QByteArray> taken;
    // Walking the wanted list, not the catalog, keeps the most recent title first. A repeated id
    // keeps its first, most recent fraction.
    for (const Wanted &w : std::as_const(wanted)) {
        const qsizetype row = rowOfId.value(w.id, -1);
        if (row < 0 || taken.contains(w.id))
            continue;
        taken.insert(w.id);
        items.append({catalog.item(row), w.fraction});
    }
    return items;
}

std::optional<Episode> ProgressStore::lastWatched(const QList<Episode> &episodes, const ProgressMap &map)
{
    std::optional<Episode> best;
    qint64 bestAt = 0;
    for (const Episode &episode : episodes) {
        const auto entry = map.value(episodeKey(episode.id));
        if (!entry)
            continue;
        // The test for an empty best lets a first entry with a time of 0 count; the strict
        // comparison leaves a tie with the earlier episode.
        if (!best || entry->watchedAt > bestAt) {
            best = episode;
            bestAt = entry->watchedAt;
        }
    }
    return best;
}

// The map is read afresh, so a title recorded after the caller took its list stays unless its key
// is listed. An empty list still goes through readForChange, so clearing the history also replaces
// an unreadable value.
void ProgressStore::removeProgress(const QList<ProgressEntry> &entries)
{
    QSet<QString> keys;
    for (const ProgressEntry &entry : entries)
        keys.insert(entry.key);
    std::optional<ProgressMap> stored = readForChange();
    if (!stored)
        return;
    ProgressMap map = std::move(*stored);
    // Going backwards, removeAt shifts only entries that were already checked.
    for (qsizetype i = map.size() - 1; i >= 0; --i) {
        if (keys.contains(map.entries()[i].key))
            map.removeAt(i);
    }
    write(map);
}

bool ProgressStore::flush()
{
    return preferences().flush();
}

// Entries come in stored order, not by recency, and the series id alone decides the group,
// whatever prefix the key has.
QList<ProgressEntry> ProgressStore::movieHistory() const
{
    QList<ProgressEntry> list;
    // The loop keeps the returned map alive until it ends. Looping over progressMap().entries()
    // instead would, before C++23, read from a destroyed temporary.
    for (const ProgressEntry &entry : progressMap()) {
        if (!entry.seriesId)
            list.append(entry);
    }
    return list;
}

// The exact complement of movieHistory, so each stored entry falls in one of the two groups.
QList<ProgressEntry> ProgressStore::seriesHistory() const
{
    QList<ProgressEntry> list;
    for (const ProgressEntry &entry : progressMap()) {
        if (entry.seriesId)
            list.append(entry);
    }
    return list;
}
