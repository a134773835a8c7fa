#pragma once

#include <nlohmann/json.hpp>

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

/// The account's title details file ("fichas_" + account part + ".json"): movie details records kept
/// in memory with the time they were fetched, loaded once per account and written back whole a few
/// seconds after the last change, so that a burst of fetches causes one write.
///
/// Records are JSON objects in their stored form (members "s", "a", "d", …; the file adds "t", the fetch
/// time in milliseconds). Entries older than seven days are not loaded, so they leave the file at the
/// first save after a load. All file failures are silent. UI thread only.
///
/// Bounded: at most `maxRecords` records of at most `maxRecordBytes` each, together under
/// `maxFileBytes` (the records fetched longest ago go first), and a file larger than that is not read.
///
/// The reads and writes of every details file run in one queue, in the order they are asked for, off
/// the UI thread. A save still pending when the object is destroyed is written then (the destructor
/// waits for the queue).
class DetailsFile : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDelay{3000};
    /// An entry is kept while now − t ≤ this many milliseconds.
    static constexpr qint64 maxAgeMs = 7LL * 24 * 60 * 60 * 1000;
    /// A movie's record is well under a kilobyte: these leave room for a very long week of browsing.
    static constexpr qsizetype maxRecords = 5000;
    static constexpr qint64 maxRecordBytes = 32 * 1024;
    static constexpr qint64 maxFileBytes = 8 * 1024 * 1024;

    /// `dataDir` empty: the application data directory.
    explicit DetailsFile(const QString &username, QObject *parent = nullptr, const QString &dataDir = {});
    ~DetailsFile() override;

    QString filePath() const { return m_path; }

    /// Reads the file once (later calls return at once); never fails. Entries already in memory win
    /// over the file's.
    QCoro::Task<void> load();

    bool contains(const QString &id) const { return m_entries.contains(id); }
    /// The stored record of `id` (without "t").
    std::optional<nlohmann::ordered_json> record(const QString &id) const;
    std::optional<qint64> fetchedAt(const QString &id) const;
    /// Oldest first.
    QStringList ids() const { return m_order; }
    /// The bytes the records in memory take in the file.
    qint64 storedBytes() const { return m_bytes; }

    /// Puts a freshly fetched record (fetch time: now) and schedules a save; a record over
    /// `maxRecordBytes` is not kept.
    void put(const QString &id, nlohmann::ordered_json record);
    /// Cancels a pending save and schedules a new one `saveDelay` from now.
    void scheduleSave();
    /// Starts a pending save now (queued after every read and write asked for before); nothing when
    /// no save is pending.
    void flush();

    /// The file's text for the records in memory (what a save writes).
    QByteArray fileText() const;

    void setSaveDelayForTests(std::chrono::milliseconds delay) { m_timer.setInterval(delay); }
    /// A save is scheduled and not started yet.
    bool savePendingForTests() const { return m_timer.isActive(); }
    void setClockForTests(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }

Q_SIGNALS:
    /// A save ended (written or failed).
    void saveFinished(bool written);

private:
    struct Entry
    {
        nlohmann::ordered_json record;
        qint64 fetchedAt = 0;
        qint64 bytes = 0;
    };
    void save();
    /// Drops the oldest records until the bounds hold.
    void trim();
    qint64 now() const;

    QString m_path;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    qint64 m_bytes = 0;
    bool m_loadStarted = false;
    QTimer m_timer;
    std::function<qint64()> m_now;
};
