#include "storage/DetailsFile.h"

#include "base/JsonText.h"
#include "storage/AccountFiles.h"
#include "storage/AppDataDir.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

#include <cmath>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

struct StoredEntry
{
    QString id;
    json record;
    qint64 fetchedAt;
};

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

/// Decodes the file (worker thread): members whose value is an object and whose "t" is within the
/// age limit. Any failure gives what was decoded before it.
QList<StoredEntry> decodeFile(const QString &path, qint64 nowMs)
{
    QList<StoredEntry> entries;
    const auto bytes = AccountFiles::readWhole(path);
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
        entries.append(StoredEntry{QString::fromStdString(it.key()), std::move(record), *t});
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
    for (const StoredEntry &entry : stored) {
        if (self->m_entries.contains(entry.id))
            continue;
        self->m_entries.insert(entry.id, Entry{entry.record, entry.fetchedAt});
        self->m_order.append(entry.id);
    }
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
    if (!m_entries.contains(id))
        m_order.append(id);
    m_entries.insert(id, Entry{std::move(record), now()});
    scheduleSave();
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
