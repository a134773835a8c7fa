#include "storage/DetailsFile.h"

#include "base/JsonText.h"
#include "base/Logging.h"
#include "storage/AccountFiles.h"
#include "storage/AppDataDir.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

struct StoredEntry
{
    QString id;
    json record;
    qint64 fetchedAt;
    qint64 bytes;
};

/// What a record takes in the file: its id, its text and its "t".
qint64 recordBytes(const QString &id, const json &record)
{
    return qint64(id.toUtf8().size()) + qint64(record.dump(-1, ' ', false, json::error_handler_t::replace).size()) + 32;
}

/// The whole file when it is no larger than `limit`.
std::optional<QByteArray> readBounded(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.size() > limit) {
        qCWarning(lcDetails).noquote() << u"erro: details file over %1 bytes, not read"_s.arg(limit);
        return std::nullopt;
    }
    return bytes;
}

/// The record's "t" (milliseconds since the epoch; absent counts as 0, long expired). Nullopt for a
/// value no clock could have written (beyond ±2^53 ms, not finite), which would overflow the age.
std::optional<qint64> fetchedAtOf(const json &record)
{
    const auto found = record.find("t");
    if (found == record.end() || !found->is_number())
        return 0;
    constexpr double limit = 9007199254740992.0; // 2^53
    const double t = found->is_number_float() ? found->get<double>()
                     : found->is_number_unsigned() ? double(found->get<std::uint64_t>())
                                                    : double(found->get<std::int64_t>());
    if (!std::isfinite(t) || t > limit || t < -limit)
        return std::nullopt;
    return qint64(t);
}

/// Decodes the file (worker thread): members whose value is an object of at most maxRecordBytes and
/// whose "t" is within the age limit, the newest maxRecords of them in file order. Any failure gives
/// what was decoded before it.
QList<StoredEntry> decodeFile(const QString &path, qint64 nowMs)
{
    QList<StoredEntry> entries;
    if (path.isEmpty())
        return entries;
    const auto bytes = readBounded(path, DetailsFile::maxFileBytes);
    if (!bytes)
        return entries;
    const json root = JsonText::parse(*bytes);
    if (root.is_discarded() || !root.is_object())
        return entries;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().is_object())
            continue;
        const std::optional<qint64> t = fetchedAtOf(it.value());
        if (!t || nowMs - *t > DetailsFile::maxAgeMs)
            continue;
        json record = it.value();
        record.erase("t");
        QString id = QString::fromStdString(it.key());
        const qint64 size = recordBytes(id, record);
        if (size > DetailsFile::maxRecordBytes)
            continue;
        entries.append(StoredEntry{std::move(id), std::move(record), *t, size});
    }
    if (entries.size() > DetailsFile::maxRecords) {
        QList<qint64> times;
        times.reserve(entries.size());
        for (const StoredEntry &entry : entries)
            times.append(entry.fetchedAt);
        std::nth_element(times.begin(), times.end() - DetailsFile::maxRecords, times.end());
        const qint64 oldestKept = *(times.end() - DetailsFile::maxRecords);
        QList<StoredEntry> newest;
        // Records as old as the cut are kept from the end of the file, where the latest saves put them.
        qsizetype atCut = std::count(times.end() - DetailsFile::maxRecords, times.end(), oldestKept);
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            const StoredEntry &entry = entries.at(i);
            if (entry.fetchedAt > oldestKept || (entry.fetchedAt == oldestKept && atCut-- > 0))
                newest.append(entry);
        }
        std::reverse(newest.begin(), newest.end());
        entries = std::move(newest);
    }
    return entries;
}

/// Every read and write of a details file goes through this one queue, one task at a time in the
/// order given: a save can then never land after a later one, and a load after a save reads what it
/// wrote. Never destroyed, so a scope that ends at exit can still wait on it.
QThreadPool &fileQueue()
{
    static QThreadPool *queue = [] {
        auto *pool = new QThreadPool();
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *queue;
}

} // namespace

DetailsFile::DetailsFile(const QString &username, QObject *parent, const QString &dataDir)
    : QObject(parent)
    , m_path(AccountFiles::detailsFilePath(dataDir.isEmpty() ? AppDataDir::path() : dataDir, username))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    m_timer.setInterval(saveDelay);
    connect(&m_timer, &QTimer::timeout, this, &DetailsFile::save);
}

DetailsFile::~DetailsFile()
{
    // A pending save is the only copy of what was fetched since the last one; write it before the
    // account's services go, after whatever is already queued.
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    const QString path = m_path;
    const QByteArray text = fileText();
    fileQueue().waitForDone();
    AccountFiles::writeWhole(path, text);
}

qint64 DetailsFile::now() const
{
    return m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<void> DetailsFile::load()
{
    if (m_loadStarted)
        co_return;
    m_loadStarted = true;
    QPointer<DetailsFile> self(this);
    const QString path = m_path;
    const qint64 nowMs = now();
    // The future is named on purpose: g++ 12 destroys a lambda written inside a co_await expression twice.
    auto decoding = QtConcurrent::run(&fileQueue(), [path, nowMs] { return decodeFile(path, nowMs); });
    const QList<StoredEntry> stored = co_await decoding;
    if (!self)
        co_return;
    // The file's records are older than those fetched while it was read: they go first.
    QStringList order;
    for (const StoredEntry &entry : stored) {
        if (self->m_entries.contains(entry.id))
            continue;
        self->m_entries.insert(entry.id, Entry{entry.record, entry.fetchedAt, entry.bytes});
        self->m_bytes += entry.bytes;
        order.append(entry.id);
    }
    self->m_order = order + self->m_order;
    self->trim();
}

std::optional<json> DetailsFile::record(const QString &id) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.cend())
        return std::nullopt;
    return it->record;
}

std::optional<qint64> DetailsFile::fetchedAt(const QString &id) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.cend())
        return std::nullopt;
    return it->fetchedAt;
}

void DetailsFile::put(const QString &id, json record)
{
    const qint64 bytes = recordBytes(id, record);
    if (bytes > maxRecordBytes) {
        qCInfo(lcDetails).noquote() << u"details record of %1 bytes not kept"_s.arg(bytes);
        return;
    }
    if (const auto old = m_entries.constFind(id); old != m_entries.cend()) {
        m_bytes -= old->bytes;
        m_order.removeOne(id);
    }
    m_order.append(id);
    m_entries.insert(id, Entry{std::move(record), now(), bytes});
    m_bytes += bytes;
    trim();
    scheduleSave();
}

void DetailsFile::trim()
{
    qsizetype drop = 0;
    qint64 bytes = m_bytes;
    while (drop < m_order.size() && (m_order.size() - drop > maxRecords || bytes > maxFileBytes)) {
        const auto it = m_entries.constFind(m_order.at(drop));
        bytes -= it->bytes;
        m_entries.erase(it);
        ++drop;
    }
    if (drop == 0)
        return;
    m_order.remove(0, drop);
    m_bytes = bytes;
}

void DetailsFile::scheduleSave()
{
    m_timer.start();
}

void DetailsFile::flush()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    save();
}

QByteArray DetailsFile::fileText() const
{
    // Written member by member: the ids are distinct, and an ordered JSON object would search its
    // members on every insertion.
    std::string out = "{";
    bool first = true;
    for (const QString &id : m_order) {
        const Entry &entry = m_entries[id];
        json record = entry.record.is_object() ? entry.record : json::object();
        record.erase("t");
        record["t"] = entry.fetchedAt;
        if (!first)
            out += ',';
        first = false;
        out += json(id.toStdString()).dump(-1, ' ', false, json::error_handler_t::replace);
        out += ':';
        out += record.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    out += '}';
    return QByteArray::fromStdString(out);
}

void DetailsFile::save()
{
    const QString path = m_path;
    const QByteArray text = fileText();
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        Q_EMIT saveFinished(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(&fileQueue(), [path, text] { return AccountFiles::writeWhole(path, text); }));
}
