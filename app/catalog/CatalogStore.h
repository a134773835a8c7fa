#pragma once

#include "catalog/Catalog.h"
#include "base/SharedTask.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

class PlayerApiClient;

/// The three catalogs of the signed-in account: loaded once from the cache file or the player API,
/// kept in memory, shared by every screen.
///
/// A cache file older than 24 hours is used at once and refreshed in the background; every catalog
/// fetched from the network is written to its cache file. Concurrent requests for one kind share one
/// load. Decoding runs in background workers; all bookkeeping on the UI thread.
class CatalogStore : public QObject
{
    Q_OBJECT

public:
    /// Age beyond which a cached catalog is refreshed in the background.
    static constexpr std::chrono::hours refreshAge{24};

    /// `dataDir` empty: the application data directory.
    CatalogStore(PlayerApiClient *client, QString username, QObject *parent = nullptr, QString dataDir = {});
    ~CatalogStore() override;

    /// The catalog of `kind`: from memory unless `force`; a load in flight is shared (also when
    /// `force`); otherwise from the cache file unless `force`, else from the network. Fails with the
    /// network fetch's RequestError.
    QCoro::Task<Catalog> fetchCatalog(CatalogKind kind, bool force = false);

    /// The three catalogs at once (as fetchCatalog); answers how many failed. Failures are only
    /// reported on the console: the sections that need a catalog load it again and show the error.
    QCoro::Task<int> fetchAll(bool force = false);

    /// Forgets the loaded catalogs and deletes the account's three cache files (errors ignored).
    void clearAll();

    /// Starts reading the three cache files of `username` (in the application data directory) on
    /// worker threads, for the store of that account to take instead of reading them itself: at
    /// start-up with a saved account this runs while the window is being made. Each read is taken
    /// once; clearAll drops those not taken.
    static void readCachesAhead(const QString &username);

    /// The catalog in memory, if any.
    std::optional<Catalog> loaded(CatalogKind kind) const;

    QString cacheFilePath(CatalogKind kind) const;


Q_SIGNALS:
    /// A background refresh replaced the catalog of `kind` in memory.
    void catalogReplaced(CatalogKind kind);
    /// A catalog of `kind` was put in memory: its first load (from the file or the network) or a
    /// replacement.
    void catalogLoaded(CatalogKind kind);
    /// A cache file write of `kind` ended (written or failed).
    void cacheWriteFinished(CatalogKind kind, bool written);

private:
    struct FileGuard;

    QCoro::Task<Catalog> load(CatalogKind kind, bool force);
    QCoro::Task<Catalog> networkFetch(CatalogKind kind);
    QCoro::Task<void> backgroundRefresh(CatalogKind kind, quint64 generation);
    void writeCache(CatalogKind kind, const Catalog &catalog);

    QPointer<PlayerApiClient> m_client;
    QString m_username;
    QString m_dataDir;
    std::array<std::optional<Catalog>, catalogKindCount> m_loaded;
    std::array<SharedTask<Catalog>, catalogKindCount> m_inFlight;
    quint64 m_generation = 0; ///< bumped by clearAll: older background work must not commit
    std::shared_ptr<FileGuard> m_files;
};
