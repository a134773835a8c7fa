#pragma once

#include <nlohmann/json.hpp>

#include <QString>

class QTimer;

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The program's persistent key-value store: one compact JSON file in the application data directory.
///
/// Keys the program uses are stored with the "kestrel." prefix; members without it belong to nobody we
/// know and are written back unchanged. Values live in memory after the first load; a write replaces
/// the file atomically (a crash mid-write leaves the previous file in place).
///
/// Several copies of the program may run at once: each write takes a lock file, reads the file again
/// and lays over it only the keys this copy changed, so one copy never brings back what another copy
/// changed or removed. Frequent writes (progress, last channel) may be coalesced with `writeTextSoon`:
/// they are written within `coalesceWindow`, with the next immediate write, on `flush`, when the
/// application quits and when the store is destroyed.
///
/// A file that exists but cannot be read (I/O error, wrong owner or permissions) is never written
/// over: the store then runs on values in memory only, tries the read again on each change, and once
/// the file can be read lays the changes made meanwhile over its content and saves.
/// Single-threaded: use it from the UI thread only.
class PreferencesStore
{
public:
    /// The process-wide store; the first call loads the file from the application data directory.
    static PreferencesStore &instance();

    /// A store over an explicit file (an empty path means "directory unknown": writes fail).
    explicit PreferencesStore(QString filePath);
    /// Writes what is still pending.
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    std::optional<QString> readText(const QString &key) const;
    std::optional<qint64> readInt(const QString &key) const;

    /// Each write changes memory first, then the file; false when the file could not be written
    /// or cannot be read (the console says why; memory keeps the new value).
    bool writeText(const QString &key, const QString &value);
    bool writeInt(const QString &key, qint64 value);
    bool removeKey(const QString &key);

    /// Changes memory now and the file within `coalesceWindow` (or earlier with the next write or
    /// `flush`): for values rewritten often, where the last one is what counts.
    void writeTextSoon(const QString &key, const QString &value);
    /// Writes the pending changes now; true when nothing is left pending.
    bool flush();
    bool hasPendingWrites() const { return !m_changes.empty(); }
    /// Drops this copy's unwritten change of `key`: memory goes back to what the file held at the
    /// last read or write (for callers that must not keep a value that could not be saved).
    void discardChange(const QString &key);

    /// Files written so far (tests count them).
    int fileWritesForTests() const { return m_fileWrites; }

    QString filePath() const { return m_filePath; }
    /// The file exists but could not be read: values live in memory only.
    bool isMemoryOnly() const { return m_unreadable; }

    /// Reads of an existing file tried at load before the store gives up on it.
    static constexpr int readAttempts = 3;
    static constexpr int readRetryPauseMs = 100;
    /// How long `writeTextSoon` may keep a change in memory only.
    static constexpr int coalesceWindowMs = 30000;
    /// How long a write waits for another copy of the program that holds the lock.
    static constexpr int lockWaitMs = 2000;

    /// Name of the preferences file inside the application data directory.
    static constexpr QStringView fileName = u"preferencias.json";
    static constexpr auto keyPrefix = "kestrel.";

    /// Drops the process-wide instance so the next instance() loads again (tests only).
    static void resetInstanceForTests();

    /// Makes every following write stop after writing its data but before replacing the file, the way
    /// a crash at that moment would (tests only).
    void interruptWritesBeforeCommitForTests(bool interrupt) { m_interruptBeforeCommit = interrupt; }

private:
    struct ReadResult
    {
        enum Outcome { Read, Missing, Failed } outcome = Failed;
        QByteArray bytes;
        QString error;
    };
    /// A change this copy made and has not written yet; null value: the key was removed.
    struct Change
    {
        std::string key;
        std::optional<nlohmann::ordered_json> value;
    };

    void load();
    ReadResult readFile() const;
    /// The file's object; nullopt when the text is damaged (the file is then set aside).
    std::optional<nlohmann::ordered_json> parseFileContent(const QByteArray &bytes);
    void setAside(const char *reason);
    void change(const std::string &key, std::optional<nlohmann::ordered_json> value);
    void scheduleFlush();
    bool save();
    bool writeFile(const nlohmann::ordered_json &content);
    const nlohmann::ordered_json *find(const QString &key) const;

    QString m_filePath;
    /// What the file held at the last read or write.
    nlohmann::ordered_json m_stored = nlohmann::ordered_json::object();
    /// m_stored with m_changes laid over it: what reads answer.
    nlohmann::ordered_json m_content = nlohmann::ordered_json::object();
    std::vector<Change> m_changes; // one per key, in the order the keys were first changed
    bool m_unreadable = false;
    bool m_interruptBeforeCommit = false;
    int m_fileWrites = 0;
    std::unique_ptr<QTimer> m_flushTimer;
};
