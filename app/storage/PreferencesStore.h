#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <string>
#include <vector>

/// The program's persistent key-value store: one compact JSON file in the application data directory.
///
/// Keys the program uses are stored with the "kestrel." prefix; members without it belong to nobody we
/// know and are written back unchanged. Values live in memory after the first load; every change
/// rewrites the whole file atomically (a crash mid-write leaves the previous file in place).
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

    std::optional<QString> readText(const QString &key) const;
    std::optional<qint64> readInt(const QString &key) const;

    /// Each write changes memory first, then the file; false when the file could not be written
    /// or cannot be read (the console says why; memory keeps the new value).
    bool writeText(const QString &key, const QString &value);
    bool writeInt(const QString &key, qint64 value);
    bool removeKey(const QString &key);

    QString filePath() const { return m_filePath; }
    /// The file exists but could not be read: values live in memory only.
    bool isMemoryOnly() const { return m_unreadable; }

    /// Reads of an existing file tried at load before the store gives up on it.
    static constexpr int readAttempts = 3;
    static constexpr int readRetryPauseMs = 100;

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
    /// A change made while the file could not be read; null value: the key was removed.
    struct Change
    {
        std::string key;
        std::optional<nlohmann::ordered_json> value;
    };

    void load();
    ReadResult readFile() const;
    void takeFileContent(const QByteArray &bytes);
    /// Reads the unreadable file once more; true when it could be read (or is gone).
    bool readAgain();
    void setAside(const char *reason);
    bool change(const std::string &key, std::optional<nlohmann::ordered_json> value);
    bool save();
    const nlohmann::ordered_json *find(const QString &key) const;

    QString m_filePath;
    nlohmann::ordered_json m_content = nlohmann::ordered_json::object();
    bool m_unreadable = false;
    std::vector<Change> m_pendingChanges;
    bool m_interruptBeforeCommit = false;
};
