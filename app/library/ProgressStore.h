#pragma once

#include "catalog/Catalog.h"
#include "text/TitleDetails.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

class PreferencesStore;
class QQmlEngine;
class QJSEngine;

/// How far the user got in one movie or episode.
struct ProgressEntry
{
    QString key;        ///< "filmes:" + movie id, or "episodio:" + episode id
    QString title;      ///< the movie title, or the series title for an episode
    QString url;        ///< the stream address that was played (stored without the account's credentials)
    qint64 position = 0;  ///< seconds reached
    qint64 duration = 0;  ///< whole duration in seconds
    qint64 watchedAt = 0; ///< milliseconds since the epoch when recorded
    std::optional<QString> cover;
    std::optional<QString> seriesId; ///< episodes only
    std::optional<QString> subtitle; ///< episodes only: "T" + season + " E" + number

    bool operator==(const ProgressEntry &) const = default;
};

/// The stored entries: progress key (the stored member name) → entry, in stored order.
class ProgressMap
{
public:
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    /// The entries in stored order.
    const QList<ProgressEntry> &entries() const { return m_entries; }
    QList<ProgressEntry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<ProgressEntry>::const_iterator end() const { return m_entries.cend(); }
    const QString &keyAt(qsizetype i) const { return m_keys[i]; }

    bool contains(const QString &key) const { return m_keys.contains(key); }
    std::optional<ProgressEntry> value(const QString &key) const;
    /// Replaces the entry under `key` in place, or appends it.
    void insert(const QString &key, ProgressEntry entry);
    bool remove(const QString &key);
    void removeAt(qsizetype i);

private:
    QList<QString> m_keys;
    QList<ProgressEntry> m_entries;
};

/// Watch progress of movies and episodes, kept only in the preference "progresso" (shared by every
/// account on the machine): titles barely started or practically finished are forgotten, at most the
/// 60 most recent entries stay. Every read decodes the stored value again.
///
/// Records and removals are synchronous read-change-write steps on the UI thread, so they are applied
/// one after another and none is lost; the preferences file is written with the store's coalesced
/// writes (`flush` writes it at once). A stored value that cannot be read at all is kept aside in a
/// file next to the preferences ("progresso.corrompido-<time>.json") by the next record or removal,
/// which then starts a new map; unreadable single entries are skipped. Stream addresses are stored
/// without the user name and password. `progressRevision` increases after every change.
class ProgressStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int progressRevision READ progressRevision NOTIFY progressRevisionChanged)

public:
    static constexpr int maxEntries = 60;
    /// Below this position a title counts as not really started.
    static constexpr qint64 minimumPosition = 60;
    /// Within this many seconds of its end a title counts as finished.
    static constexpr qint64 finishedMargin = 120;

    static ProgressStore &instance();
    static ProgressStore *create(QQmlEngine *, QJSEngine *);

    /// A store over `preferences` (nullptr: the process-wide preferences at each use). Not default
    /// constructible on purpose: QML would then make a second store of its own instead of calling
    /// create().
    explicit ProgressStore(PreferencesStore *preferences, QObject *parent = nullptr);

    /// Records a position (whole seconds). Nothing happens without a key or with a duration of 0.
    /// A position under 60 s or within 120 s of the end removes the title's entry instead.
    void recordProgress(const QString &key, const QString &title, const QString &url, qint64 position,
                        qint64 duration, const std::optional<QString> &cover = std::nullopt,
                        const std::optional<QString> &seriesId = std::nullopt,
                        const std::optional<QString> &subtitle = std::nullopt);

    /// The stored entries (empty when absent or unreadable; unreadable entries are left out).
    ProgressMap progressMap() const;

    /// The saved position of a title in seconds, 0 without an entry.
    Q_INVOKABLE int positionOf(const QString &key) const;

    /// All entries, most recent first, keeping only the most recent episode of each series.
    QList<ProgressEntry> continueEntries() const;

    /// The titles of `kind` (filmes or series) in progress that `catalog` carries, most recent first,
    /// each with its watched fraction (0..1).
    QList<std::pair<CatalogItem, double>> continueItems(CatalogKind kind, const Catalog &catalog) const;

    /// The episode watched most recently among `episodes` (first in list order on a tie), if any.
    static std::optional<Episode> lastWatched(const QList<Episode> &episodes, const ProgressMap &map);

    /// Writes a coalesced change of the preferences now (when a player closes).
    bool flush();

    /// `url` without the account's credentials: the user name and password segments of a provider's
    /// play address, and any user info or query, are left out.
    static QString addressWithoutCredentials(const QString &url);

    /// Removes the given entries (by key).
    void removeProgress(const QList<ProgressEntry> &entries);

    /// History groups of the settings: movies (no series id), series episodes, everything.
    QList<ProgressEntry> movieHistory() const;
    QList<ProgressEntry> seriesHistory() const;
    QList<ProgressEntry> allHistory() const { return progressMap().entries(); }
    Q_INVOKABLE int movieHistoryCount() const { return int(movieHistory().size()); }
    Q_INVOKABLE int seriesHistoryCount() const { return int(seriesHistory().size()); }
    Q_INVOKABLE int allHistoryCount() const { return int(allHistory().size()); }
    Q_INVOKABLE void removeMovieHistory() { removeProgress(movieHistory()); }
    Q_INVOKABLE void removeSeriesHistory() { removeProgress(seriesHistory()); }
    Q_INVOKABLE void removeAllHistory() { removeProgress(allHistory()); }

    int progressRevision() const { return m_revision; }

    /// The key of an episode's progress: "episodio:" + id.
    static QString episodeKey(const QString &episodeId) { return QStringLiteral("episodio:") + episodeId; }

    /// Decoding and encoding of the stored value. nullopt when the value is not a JSON object; an
    /// entry that is not an object or has a member of the wrong type is left out and counted in
    /// `skipped`.
    static std::optional<ProgressMap> decode(const QString &stored, qsizetype *skipped = nullptr);
    static QString encode(const ProgressMap &map);

    /// The preference key.
    static constexpr QStringView preferenceKey = u"progresso";

    /// Milliseconds since the epoch used for new entries (tests pin it).
    void setClockForTests(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }

Q_SIGNALS:
    void progressRevisionChanged();

private:
    PreferencesStore &preferences() const;
    /// The stored map (empty when nothing is stored); nullopt when the stored value cannot be read,
    /// which nothing may then save over.
    std::optional<ProgressMap> readStored() const;
    /// The stored map for a record or removal: an unreadable value is first kept aside in a file and
    /// an empty map returned; nullopt when it could not be kept aside.
    std::optional<ProgressMap> readForChange();
    void write(const ProgressMap &map);
    qint64 now() const;

    PreferencesStore *m_preferences;
    int m_revision = 0;
    std::function<qint64()> m_now;
    mutable size_t m_reportedFingerprint = 0; // the stored value last reported as damaged
};
