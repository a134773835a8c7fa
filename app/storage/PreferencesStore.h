#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

/// The program's persistent key-value store: one compact JSON file in the application data directory.
///
/// Keys the program uses are stored with the "kestrel." prefix; members without it belong to nobody we
/// know and are written back unchanged. Values live in memory after the first load; every change
/// rewrites the whole file atomically (a crash mid-write leaves the previous file in place).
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
    /// (the console says why; memory keeps the new value).
    bool writeText(const QString &key, const QString &value);
    bool writeInt(const QString &key, qint64 value);
    bool removeKey(const QString &key);

    QString filePath() const { return m_filePath; }

    /// Name of the preferences file inside the application data directory.
    static constexpr QStringView fileName = u"preferencias.json";
    static constexpr auto keyPrefix = "kestrel.";

    /// Drops the process-wide instance so the next instance() loads again (tests only).
    static void resetInstanceForTests();

    /// Makes every following write stop after writing its data but before replacing the file, the way
    /// a crash at that moment would (tests only).
    void interruptWritesBeforeCommitForTests(bool interrupt) { m_interruptBeforeCommit = interrupt; }

private:
    void load();
    void setAside(const char *reason);
    bool save();
    const nlohmann::ordered_json *find(const QString &key) const;

    QString m_filePath;
    nlohmann::ordered_json m_content = nlohmann::ordered_json::object();
    bool m_interruptBeforeCommit = false;
};
