/*
 * Serves one catalog per kind to its callers, taking it from memory, then the cache file, then the
 * player API. fetchCatalog joins or starts the load of a kind, load picks the source, and
 * networkFetch downloads both lists, parses them on a worker and passes the result to writeCache.
 * Coroutines test a QPointer after waiting, because the store or its client may be destroyed
 * meanwhile. Two counters, both raised by clearAll, retire older work: m_generation for catalogs
 * in memory, FileGuard's for files on disk.
 */
#include "catalog/CatalogStore.h"

#include "base/Logging.h"
#include "catalog/CatalogJson.h"
#include "catalog/CatalogLoadBudget.h"
#include "catalog/PlayerApiClient.h"
#include "base/RequestError.h"
#include "storage/AccountFiles.h"
#include "storage/AppDataDir.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

#include <mutex>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

struct Actions
{
    QString categories;
    QString items;
};

Actions actionsFor(CatalogKind kind)
{
    switch (kind) {
    case CatalogKind::canais:
        return {u"get_live_categories"_s, u"get_live_streams"_s};
    case CatalogKind::filmes:
        return {u"get_vod_categories"_s, u"get_vod_streams"_s};
    case CatalogKind::series:
        return {u"get_series_categories"_s, u"get_series"_s};
    }
    // Reached only for a value outside the enumerators; the empty names then make buildUrl leave
    // the action out.
    return {};
}

/// What a worker hands back: a catalog, or the failure to rethrow on the UI thread.
using ParseResult = std::variant<Catalog, RequestError>;

QFuture<std::optional<Catalog>> startReadingCache(CatalogKind kind, const QString &path)
{
    return QtConcurrent::run([path, kind]() -> std::optional<Catalog> {
        // A local of the worker, so the share is held until the whole file has been read. A
        // missing file asks for 0 bytes.
        const CatalogLoadBudget::Share share = CatalogLoadBudget::instance().take(QFileInfo(path).size());
        return CatalogJson::readCacheFile(kind, path);
    });
}

/// Cache reads started ahead (readCachesAhead), by file path; each is taken out by the load that uses it.
struct ReadsAhead
{
    std::mutex mutex;
    QHash<QString, QFuture<std::optional<Catalog>>> byPath;

    QFuture<std::optional<Catalog>> take(const QString &path)
    {
        std::lock_guard lock(mutex);
        // An unknown path yields a default-constructed future, which load() recognises by
        // isValid() being false.
        return byPath.take(path);
    }
};

ReadsAhead &readsAhead()
{
    // One instance for the whole process, built on first use: readCachesAhead is static and fills
    // it without needing a store.
    static ReadsAhead reads;
    return reads;
}

} // namespace

/// Orders cache file writes against deletions: a write that finishes after clearAll() must not bring
/// a deleted file back.
struct CatalogStore::FileGuard
{
    std::mutex mutex;
    // Read and raised only under `mutex`. Each write shares ownership of the guard, so both
    // members outlive a store destroyed during the write.
    quint64 generation = 0;
};

CatalogStore::CatalogStore(PlayerApiClient *client, QString username, QObject *parent, QString dataDir)
    : QObject(parent)
    , m_client(client)
    , m_username(std::move(username))
    , m_dataDir(dataDir.isEmpty() ? AppDataDir::path() : std::move(dataDir))
    , m_files(std::make_shared<FileGuard>())
{
}

CatalogStore::~CatalogStore() = default;

QString CatalogStore::cacheFilePath(CatalogKind kind) const
{
    return AccountFiles::catalogCachePath(m_dataDir, m_username, kind);
}

std::optional<Catalog> CatalogStore::loaded(CatalogKind kind) const
{
    // The kind's numeric value is the array index, here and in m_inFlight, so the enumerators must
    // stay within 0 to catalogKindCount - 1.
    return m_loaded[size_t(kind)];
}

QCoro::Task<int> CatalogStore::fetchAll(bool force)
{
    // Turns a load's exception into false, so one failed kind does not keep the others from being
    // awaited. It captures nothing and takes the task by value: the coroutine frame owns all it
    // uses across the wait.
    const auto succeeds = [](QCoro::Task<Catalog> task) -> QCoro::Task<bool> {
        try {
            co_await std::move(task);
            co_return true;
        } catch (const std::exception &error) {
            qCWarning(lcCatalog).noquote() << u"load failed:"_s << QString::fromUtf8(error.what());
        } catch (...) {
            qCWarning(lcCatalog).noquote() << u"load failed"_s;
        }
        co_return false;
    };
    // QCoro tasks start when called, so all three loads are under way before the first co_await
    // below. With one failure among them the answer is 1.
    auto live = succeeds(fetchCatalog(CatalogKind::canais, force));
    auto movies = succeeds(fetchCatalog(CatalogKind::filmes, force));
    auto series = succeeds(fetchCatalog(CatalogKind::series, force));
    int failed = 0;
    failed += (co_await std::move(live)) ? 0 : 1;
    failed += (co_await std::move(movies)) ? 0 : 1;
    failed += (co_await std::move(series)) ? 0 : 1;
    co_return failed;
}

QCoro::Task<Catalog> CatalogStore::fetchCatalog(CatalogKind kind, bool force)
{
    const size_t k = size_t(kind);
    // co_return of an lvalue moves from it in QCoro 0.8: return copies of what stays held.
    if (!force && m_loaded[k])
        co_return Catalog(*m_loaded[k]);
    SharedTask<Catalog> pending = m_inFlight[k];
    // A finished task is not joined again, so a call after a failed load starts a new one. A
    // forced call that finds an unforced load running joins it, and may therefore receive the
    // cache file's catalog.
    if (!pending.isValid() || pending.isFinished()) {
        pending = SharedTask<Catalog>(load(kind, force));
        m_inFlight[k] = pending;
    }
    auto waiting = awaitReleasing(pending, QPointer<QObject>(this), &m_inFlight[k]);
    co_return co_await std::move(waiting);
}

QCoro::Task<Catalog> CatalogStore::load(CatalogKind kind, bool force)
{
    QPointer<CatalogStore> self(this);
    const size_t k = size_t(kind);
    if (!force) {
        const QString path = cacheFilePath(kind);
        // The future is named on purpose: g++ 12 destroys a lambda written inside a co_await
        // expression twice.
        QFuture<std::optional<Catalog>> reading = readsAhead().take(path);
        if (!reading.isValid())
            reading = startReadingCache(kind, path);
        // An empty result, unlike an exception, falls through to the network fetch below.
        const std::optional<Catalog> cached = co_await reading;
        // m_loaded belongs to the store, which may have been destroyed while the worker was
        // reading.
        if (!self)
            throw RequestError(RequestError::Kind::Connection, u"the account was closed"_s);
        if (cached) {
            // Stored before the signal, so that a slot calling loaded() already finds the catalog.
            self->m_loaded[k] = *cached;
            Q_EMIT self->catalogLoaded(kind);
            // The limit is 86,400,000 ms: a file 25 hours old (90,000,000 ms) starts a refresh,
            // one exactly 24 hours old does not. The refresh is not awaited, so the caller gets
            // the cached catalog straight away.
            const qint64 age = QDateTime::currentMSecsSinceEpoch() - cached->loadedAtMs();
            if (age > std::chrono::duration_cast<std::chrono::milliseconds>(refreshAge).count())
                self->backgroundRefresh(kind, self->m_generation);
            co_return Catalog(*cached);
        }
    }
    Catalog catalog = co_await networkFetch(kind);
    // Without the store the catalog is still returned to whoever waits, but not kept.
    if (self) {
        self->m_loaded[k] = catalog;
        Q_EMIT self->catalogLoaded(kind);
    }
    co_return catalog;
}

QCoro::Task<Catalog> CatalogStore::networkFetch(CatalogKind kind)
{
    QPointer<CatalogStore> self(this);
    // Own guarded pointer: m_client cannot be read once the store is gone. It is tested before
    // each of the two requests, which run one after the other.
    QPointer<PlayerApiClient> client = m_client;
    const Actions actions = actionsFor(kind);
    if (!client)
        throw RequestError(RequestError::Kind::Connection, u"the account was closed"_s);
    // The bodies as they came: their repair, over hundreds of megabytes for the largest providers,
    // runs with the parsing on a worker thread.
    QByteArray categories = co_await client->requestBody(actions.categories, {}, PlayerApiClient::requestTimeout,
                                                      PlayerApiClient::listLimitBytes);
    if (!client)
        throw RequestError(RequestError::Kind::Connection, u"the account was closed"_s);
    QByteArray items = co_await client->requestBody(actions.items, {}, PlayerApiClient::listTimeout,
                                                 PlayerApiClient::listLimitBytes);

    // The lambda is mutable so that the captured bodies can be moved out of it. Standard
    // exceptions come back as a RequestError value, those of other types as InvalidData, so the
    // code after the wait handles one error type.
    auto parsing = QtConcurrent::run(
        [kind, categories = std::move(categories), items = std::move(items)]() mutable -> ParseResult {
            try {
                const CatalogLoadBudget::Share share =
                    CatalogLoadBudget::instance().take(categories.size() + items.size());
                // Moved in, so each body is freed as soon as its repaired form exists.
                QByteArray categoriesUtf8 = CatalogJson::repairUtf8(std::move(categories));
                QByteArray itemsUtf8 = CatalogJson::repairUtf8(std::move(items));
                return CatalogJson::parseAnswers(kind, std::move(categoriesUtf8), std::move(itemsUtf8),
                                                 QDateTime::currentMSecsSinceEpoch());
            } catch (const RequestError &error) {
                return error;
            } catch (const std::exception &error) {
                return RequestError(RequestError::Kind::InvalidData, QString::fromUtf8(error.what()));
            }
        });
    ParseResult result = co_await parsing; // named: see load()
    if (auto *error = std::get_if<RequestError>(&result))
        throw *error;
    Catalog catalog = std::get<Catalog>(std::move(result));
    // A failed download or parse has thrown before this point, which leaves the previous cache
    // file in place.
    if (self)
        self->writeCache(kind, catalog);
    co_return catalog;
}

// Nobody awaits this task, so failures end in the log and the catalog in memory stays.
QCoro::Task<void> CatalogStore::backgroundRefresh(CatalogKind kind, quint64 generation)
{
    QPointer<CatalogStore> self(this);
    try {
        Catalog fresh = co_await networkFetch(kind);
        // `generation` was taken when the refresh began: if clearAll has since raised m_generation
        // from 0 to 1, a refresh started at 0 is dropped.
        if (self && self->m_generation == generation) {
            self->m_loaded[size_t(kind)] = fresh;
            Q_EMIT self->catalogReplaced(kind);
            Q_EMIT self->catalogLoaded(kind);
        }
    } catch (const std::exception &error) {
        qCInfo(lcCatalog).noquote() << u"background refresh of %1 failed: %2"_s.arg(catalogKindName(kind),
                                                                                      QString::fromUtf8(error.what()));
    }
}

void CatalogStore::writeCache(CatalogKind kind, const Catalog &catalog)
{
    const QString path = cacheFilePath(kind);
    const std::shared_ptr<FileGuard> files = m_files;
    quint64 generation;
    {
        // Noted before the worker starts. If it is 4 here and clearAll raises it to 5 during the
        // write, the check passed to writeWholeGuarded answers false.
        std::lock_guard lock(files->mutex);
        generation = files->generation;
    }
    auto future = QtConcurrent::run([path, catalog, files, generation] {
        const QByteArray text = CatalogJson::toCacheText(catalog);
        // The lock is held only for the rename: clearAll (a sign-out, on the interface thread) must
        // not wait for a large file to reach the disk.
        return AccountFiles::writeWholeGuarded(path, text, files->mutex,
                                               [&files, generation] { return files->generation == generation; });
    });
    // Child of the store: if the store goes first, the watcher goes with it and no signal is sent,
    // while the worker uses only its own copies.
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, kind] {
        Q_EMIT cacheWriteFinished(kind, watcher->result());
        watcher->deleteLater();
    });
    // Set after connecting, so that a future that finishes at once still reaches the slot.
    watcher->setFuture(future);
}

void CatalogStore::clearAll()
{
    ++m_generation;
    for (auto &catalog : m_loaded)
        catalog.reset();
    // Held across the increment and the deletions: a rename done earlier is deleted below, a later
    // one finds the new generation.
    std::lock_guard lock(m_files->mutex);
    ++m_files->generation;
    for (int k = 0; k < catalogKindCount; ++k) {
        // Drops a read started ahead, which could otherwise hand the deleted file's contents to a
        // later load.
        readsAhead().take(cacheFilePath(CatalogKind(k)));
        QFile::remove(cacheFilePath(CatalogKind(k)));
    }
}

void CatalogStore::readCachesAhead(const QString &username)
{
    const QString dataDir = AppDataDir::path();
    // Covers the check and the insertion together. The map is used directly because take() would
    // lock this same non-recursive mutex again.
    std::lock_guard lock(readsAhead().mutex);
    for (int k = 0; k < catalogKindCount; ++k) {
        const QString path = AccountFiles::catalogCachePath(dataDir, username, CatalogKind(k));
        if (!path.isEmpty() && !readsAhead().byPath.contains(path))
            readsAhead().byPath.insert(path, startReadingCache(CatalogKind(k), path));
    }
}
