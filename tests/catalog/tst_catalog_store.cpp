/*
 * Checks how CatalogStore chooses between memory, the account's cache file and the network,
 * against an HTTP server on the local machine. A test prepares what the server answers, or a cache
 * file of a chosen age, then fetches and tells the source apart by the item's name and the number
 * of requests the server saw. Loads and cache writes finish in the background, so signal spies are
 * set up before the fetch and files are checked after the write is reported. The last two tests
 * cover the byte budget that limits how many decodes run at once, first alone and then through the
 * store.
 */
#include "catalog/CatalogJson.h"
#include "catalog/CatalogLoadBudget.h"
#include "catalog/CatalogStore.h"
#include "catalog/PlayerApiClient.h"
#include "base/RequestError.h"
#include "base/JsonText.h"
#include "storage/AccountFiles.h"
#include "storage/AppDataDir.h"

#include "AwaitTask.h"
#include "LoopbackHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QtConcurrent>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

namespace {

constexpr qint64 hourMs = 3'600'000;

/// A provider whose movie list can change, slow down or fail between requests.
struct Provider
{
    // The handler set in the constructor captures this, so a Provider has to stay at the address
    // where it was built.
    LoopbackHttpServer server;
    QByteArray movies = "[{\"stream_id\":1,\"name\":\"Um\",\"added\":\"10\",\"category_id\":\"1\"}]";
    // Applies to item lists only. Category requests keep the default status, so a failing load in
    // these tests fails because of its items.
    int itemsStatus = 200;
    int delayMs = 0;

    Provider()
    {
        server.setHandler([this](const LoopbackHttpServer::Request &request) {
            const QString action = request.queryItem(u"action"_s);
            LoopbackHttpServer::Response response;
            if (action.endsWith(u"_categories"_s)) {
                response.body = "[{\"category_id\":\"1\",\"category_name\":\"Geral\"}]";
            } else {
                // The fields are read anew for each request, so a test can change them between two
                // fetches on the same server. Kinds other than movies get an empty list, which
                // still loads as a valid catalog.
                response.body = action == u"get_vod_streams"_s ? movies : QByteArray("[]");
                response.status = itemsStatus;
                response.delayMs = delayMs;
            }
            return response;
        });
    }

    // Counts movie list requests alone, adding each comparison as 0 or 1. The category request
    // that goes with a load is left out, so one load of filmes counts as 1.
    int itemRequests() const
    {
        int n = 0;
        for (const auto &r : server.requests())
            n += r.queryItem(u"action"_s) == u"get_vod_streams"_s;
        return n;
    }
};

// The dot in the user name matters: the cache file name has to turn ana.maria into ana_maria,
// which the first test compares in full.
ServerCredentials credentialsFor(const QString &url)
{
    json object = json::object();
    object["username"] = "ana.maria";
    object["password"] = "pw";
    object["server_url"] = url.toStdString();
    return ServerCredentials(object);
}

// A failed QVERIFY here leaves only this helper, and the test goes on with the failure recorded.
// The file closes when the function returns, so its bytes are written out before the caller's next
// step.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds a cache file with one category and one item. The name goes through the JSON writer so
// that quotes and accents in it come out valid. loadedAtMs is what makes the file fresh or stale
// to the store.
QByteArray cacheText(qint64 loadedAtMs, const QString &name)
{
    const QByteArray nameJson = JsonText::compact(json(name.toStdString()));
    return "{\"quando\":" + QByteArray::number(loadedAtMs)
        + ",\"categorias\":[{\"id\":\"1\",\"nome\":\"Geral\",\"total\":1}],\"itens\":[{\"i\":\"7\",\"n\":" + nameJson
        + ",\"t\":1,\"g\":\"1\",\"a\":5}]}";
}

} // namespace

class TestCatalogStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temporary;

    // The store is given a pointer to the client, so tests declare the client first and it is
    // destroyed after the store.
    std::unique_ptr<CatalogStore> makeStore(PlayerApiClient &client)
    {
        return std::make_unique<CatalogStore>(&client, u"ana.maria"_s, nullptr, m_temporary->path());
    }

private Q_SLOTS:
    // A folder per test: a cache write of an earlier test's store may still land in its own folder.
    void init()
    {
        // The new folder is made before the old object is replaced, so two tests in a row never
        // share a path. Replacing the old object also removes its folder.
        m_temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temporary->isValid());
    }

    void concurrentFetchesShareOneLoad()
    {
        Provider provider;
        provider.delayMs = 100;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        QSignalSpy written(store.get(), &CatalogStore::cacheWriteFinished);

        // Both calls are made before either is awaited. The 100 ms delay keeps the first request
        // open, so the second call has to find a load in flight rather than a finished catalog.
        auto first = store->fetchCatalog(CatalogKind::filmes);
        auto second = store->fetchCatalog(CatalogKind::filmes);
        const Catalog a = awaitTask(std::move(first));
        const Catalog b = awaitTask(std::move(second));
        QCOMPARE(a.identity(), b.identity());
        QCOMPARE(a.item(0).name(), u"Um"_s);
        QCOMPARE(provider.itemRequests(), 1);

        // Held in memory from now on, and written to the account's cache file.
        QCOMPARE(awaitTask(store->fetchCatalog(CatalogKind::filmes)).identity(), a.identity());
        QCOMPARE(provider.itemRequests(), 1);
        // wait() sees only signals that arrive after it is called, so the count is checked first
        // in case the write ended during an earlier await.
        QVERIFY(written.count() > 0 || written.wait(5000));
        const QString path = m_temporary->filePath(u"catalogo_ana_maria_filmes.json"_s);
        QCOMPARE(store->cacheFilePath(CatalogKind::filmes), path);
        const auto cached = CatalogJson::readCacheFile(CatalogKind::filmes, path);
        QVERIFY(cached);
        QCOMPARE(cached->loadedAtMs(), a.loadedAtMs());
        QCOMPARE(cached->item(0).name(), u"Um"_s);
    }

    void forcedFetchJoinsTheLoadInFlight()
    {
        Provider provider;
        provider.delayMs = 200;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        auto unforced = store->fetchCatalog(CatalogKind::filmes);
        auto forced = store->fetchCatalog(CatalogKind::filmes, true);
        QCOMPARE(awaitTask(std::move(unforced)).identity(), awaitTask(std::move(forced)).identity());
        QCOMPARE(provider.itemRequests(), 1);

        // Once loaded, force goes to the network again.
        provider.movies = "[{\"stream_id\":2,\"name\":\"Dois\"}]";
        QCOMPARE(awaitTask(store->fetchCatalog(CatalogKind::filmes, true)).item(0).name(), u"Dois"_s);
        QCOMPARE(provider.itemRequests(), 2);
    }

    void freshCacheSparesTheNetwork()
    {
        Provider provider;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        // 23 hours here and 25 hours in the next test lie on either side of the age at which a
        // cache goes stale. A change of that limit beyond either value needs both tests revised.
        const qint64 loadedAt = QDateTime::currentMSecsSinceEpoch() - 23 * hourMs;
        writeFile(store->cacheFilePath(CatalogKind::filmes), cacheText(loadedAt, u"Do arquivo"_s));
        const Catalog catalog = awaitTask(store->fetchCatalog(CatalogKind::filmes));
        QCOMPARE(catalog.item(0).name(), u"Do arquivo"_s);
        QCOMPARE(catalog.loadedAtMs(), loadedAt);
        // Gives a background refresh time to reach the server, since a check made at once would
        // pass even if one were about to start.
        QTest::qWait(200);
        QVERIFY(provider.server.requests().isEmpty());
    }

    void staleCacheIsUsedThenRefreshed()
    {
        Provider provider;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        QSignalSpy replaced(store.get(), &CatalogStore::catalogReplaced);
        QSignalSpy written(store.get(), &CatalogStore::cacheWriteFinished);
        const QString path = store->cacheFilePath(CatalogKind::filmes);
        writeFile(path, cacheText(QDateTime::currentMSecsSinceEpoch() - 25 * hourMs, u"Velho"_s));

        // The old catalog comes back first, and the refresh it sets off is announced later by
        // catalogReplaced.
        const Catalog cached = awaitTask(store->fetchCatalog(CatalogKind::filmes));
        QCOMPARE(cached.item(0).name(), u"Velho"_s);

        QVERIFY(replaced.wait(5000));
        QCOMPARE(replaced.first().first().value<CatalogKind>(), CatalogKind::filmes);
        QCOMPARE(awaitTask(store->fetchCatalog(CatalogKind::filmes)).item(0).name(), u"Um"_s);
        QVERIFY(written.count() > 0 || written.wait(5000));
        const auto rewritten = CatalogJson::readCacheFile(CatalogKind::filmes, path);
        QVERIFY(rewritten);
        QCOMPARE(rewritten->item(0).name(), u"Um"_s);
        // The new file has to carry the time of the refresh. Had the old time been kept, the
        // difference would be about 25 * 3,600,000 = 90,000,000 ms, far above the 60,000 allowed.
        QVERIFY(QDateTime::currentMSecsSinceEpoch() - rewritten->loadedAtMs() < 60'000);
    }

    void failedRefreshKeepsTheCachedCatalog()
    {
        Provider provider;
        provider.itemsStatus = 500;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        QSignalSpy replaced(store.get(), &CatalogStore::catalogReplaced);
        writeFile(store->cacheFilePath(CatalogKind::filmes),
                  cacheText(QDateTime::currentMSecsSinceEpoch() - 30 * hourMs, u"Velho"_s));
        QCOMPARE(awaitTask(store->fetchCatalog(CatalogKind::filmes)).item(0).name(), u"Velho"_s);
        // Waits until the refresh has really been asked for. The pause after it lets the store
        // handle the 500 answer, so that a count of 0 means the failure was ignored and not that
        // it was still on its way.
        QTRY_COMPARE(provider.itemRequests(), 1);
        QTest::qWait(200);
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(store->loaded(CatalogKind::filmes)->item(0).name(), u"Velho"_s);
    }

    void networkFailureFailsAndKeepsWhatWasLoaded()
    {
        Provider provider;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        const Catalog first = awaitTask(store->fetchCatalog(CatalogKind::filmes));

        provider.itemsStatus = 503;
        // The fetch is forced because an unforced one would be answered from memory and never meet
        // the 503.
        const auto failure = failureOf(store->fetchCatalog(CatalogKind::filmes, true));
        QVERIFY(failure);
        QCOMPARE(failure->message(), u"HTTP 503"_s);
        QCOMPARE(store->loaded(CatalogKind::filmes)->identity(), first.identity());

        provider.itemsStatus = 200;
        // The status is 200 again, so the failure has to come from parsing. A valid item stands
        // before the broken literal, which shows that a partly read list does not replace the
        // loaded catalog.
        provider.movies = "[{\"stream_id\":1},tru]";
        QCOMPARE(failureOf(store->fetchCatalog(CatalogKind::filmes, true))->kind(), RequestError::Kind::InvalidJson);
        QCOMPARE(store->loaded(CatalogKind::filmes)->identity(), first.identity());
    }

    void unreadableCacheFallsBackToTheNetwork()
    {
        Provider provider;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        // The time of 1 ms would only make the file stale, and a stale catalog is still handed out
        // first. Getting the provider's name straight away shows that the file was turned down for
        // its content.
        writeFile(store->cacheFilePath(CatalogKind::filmes), "{\"quando\":1,\"categorias\":[],\"itens\":[{\"t\":9}]}");
        QCOMPARE(awaitTask(store->fetchCatalog(CatalogKind::filmes)).item(0).name(), u"Um"_s);
        QCOMPARE(provider.itemRequests(), 1);
    }

    void clearAllForgetsAndDeletesTheAccountsFiles()
    {
        Provider provider;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        QSignalSpy written(store.get(), &CatalogStore::cacheWriteFinished);
        // The cast relies on the kinds being numbered from 0 without gaps. The count of 3 writes
        // below is fixed, so adding a kind means changing it too.
        for (int k = 0; k < catalogKindCount; ++k)
            awaitTask(store->fetchCatalog(CatalogKind(k)));
        QTRY_COMPARE(written.count(), 3);
        const QString other = AccountFiles::catalogCachePath(m_temporary->path(), u"outra"_s, CatalogKind::filmes);
        writeFile(other, "{}");

        store->clearAll();
        QVERIFY(!store->loaded(CatalogKind::series));
        for (int k = 0; k < catalogKindCount; ++k)
            QVERIFY(!QFile::exists(store->cacheFilePath(CatalogKind(k))));
        QVERIFY(QFile::exists(other));

        awaitTask(store->fetchCatalog(CatalogKind::filmes));
        // One request comes from the loop and one from after clearAll. A catalog left in memory or
        // in a file would have kept the count at 1.
        QCOMPARE(provider.itemRequests(), 2);
    }

    void writeAfterClearAllDoesNotBringTheFileBack()
    {
        Provider provider;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        QSignalSpy written(store.get(), &CatalogStore::cacheWriteFinished);
        awaitTask(store->fetchCatalog(CatalogKind::filmes));
        store->clearAll(); // the write started by the fetch may still be running
        // The file is checked only after the write has reported its end. Checked earlier, it could
        // be absent merely because the write had not got that far.
        QVERIFY(written.count() > 0 || written.wait(5000));
        QVERIFY(!QFile::exists(store->cacheFilePath(CatalogKind::filmes)));
    }

    // A sign-out while a cache file is being written (a large catalog, a slow disk) does not wait for
    // that write: the writer holds the files' lock only to rename, and then finds it is not wanted.
    void clearAllDoesNotWaitForAWriteInProgress()
    {
        Provider provider;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        QSignalSpy written(store.get(), &CatalogStore::cacheWriteFinished);
        // The two semaphores form a handshake: the writer releases reachedDisk once its bytes are
        // written, then stays in the hook until the test releases goOn. The 10 second limits keep
        // either side from hanging if the other never arrives.
        QSemaphore reachedDisk;
        QSemaphore goOn;
        AccountFiles::setWrittenHookForTests([&] {
            reachedDisk.release();
            goOn.tryAcquire(1, 10000); // a disk that takes its time
        });
        // The hook refers to semaphores local to this test, so it is also removed when a failed
        // check returns early.
        auto unhook = qScopeGuard([] { AccountFiles::setWrittenHookForTests({}); });
        awaitTask(store->fetchCatalog(CatalogKind::filmes));
        QVERIFY(reachedDisk.tryAcquire(1, 10000));

        QElapsedTimer clearing;
        clearing.start();
        store->clearAll();
        // If clearAll waited for the writer, it would be stuck until the hook gave up after 10,000
        // ms, so a limit of 1,000 ms tells the two cases clearly apart.
        QVERIFY2(clearing.elapsed() < 1000, qPrintable(QString::number(clearing.elapsed())));
        goOn.release();
        QVERIFY(written.wait(10000));
        // The signal comes even for a dropped write, and its second argument says whether the file
        // was put in place.
        QCOMPARE(written.first().at(1).toBool(), false);
        QVERIFY(!QFile::exists(store->cacheFilePath(CatalogKind::filmes)));
        QCOMPARE(QDir(m_temporary->path()).entryList(QDir::Files | QDir::Hidden), QStringList()); // nothing left beside it
    }

    // The start-up reads a saved account's caches before its store exists: the store takes each read
    // once, and a sign-out's clearAll drops what was not taken, so a later store reads the files anew.
    void cachesReadAheadAreTakenOnceAndDroppedByClearAll()
    {
        // readCachesAhead takes no folder and works under AppDataDir, so the test points that at
        // the temporary folder. The stores below are built without a folder for the same reason.
        qputenv("XDG_DATA_HOME", m_temporary->path().toUtf8());
        AppDataDir::resetForTests();
        Provider provider;
        PlayerApiClient client(credentialsFor(provider.server.url()));
        const QString path = AccountFiles::catalogCachePath(AppDataDir::path(), u"ana.maria"_s, CatalogKind::filmes);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        writeFile(path, cacheText(now, u"Lido antes"_s));

        CatalogStore::readCachesAhead(u"ana.maria"_s);
        // The read runs on the global thread pool. It has to end before the file is rewritten, or
        // either text could have been picked up.
        QThreadPool::globalInstance()->waitForDone();
        writeFile(path, cacheText(now, u"Reescrito"_s));
        {
            CatalogStore store(&client, u"ana.maria"_s);
            QCOMPARE(store.cacheFilePath(CatalogKind::filmes), path);
            QCOMPARE(awaitTask(store.fetchCatalog(CatalogKind::filmes)).item(0).name(), u"Lido antes"_s);
        }
        {
            CatalogStore store(&client, u"ana.maria"_s);
            QCOMPARE(awaitTask(store.fetchCatalog(CatalogKind::filmes)).item(0).name(), u"Reescrito"_s);
        }

        CatalogStore::readCachesAhead(u"ana.maria"_s);
        QThreadPool::globalInstance()->waitForDone();
        // This store fetches nothing, so the second read is still held when clearAll runs. Had it
        // survived, the last store would return Reescrito instead of the text written afterwards.
        CatalogStore(&client, u"ana.maria"_s).clearAll();
        QVERIFY(!QFile::exists(path));
        writeFile(path, cacheText(now, u"Depois da saída"_s));
        CatalogStore store(&client, u"ana.maria"_s);
        QCOMPARE(awaitTask(store.fetchCatalog(CatalogKind::filmes)).item(0).name(), u"Depois da saída"_s);
        QVERIFY(provider.server.requests().isEmpty());

        qunsetenv("XDG_DATA_HOME");
        AppDataDir::resetForTests();
    }

    void loadBudgetHoldsBackWhatDoesNotFit()
    {
        CatalogLoadBudget budget(100);
        auto first = budget.take(60);
        // Alone, even a share beyond the whole budget goes at once; beside another, it waits.
        auto second = QtConcurrent::run([&budget] { auto share = budget.take(60); });
        QTRY_COMPARE(budget.waiting(), 1);
        QVERIFY(!second.isFinished());
        { auto small = budget.take(40); } // what fits passes the waiting one
        first.release();
        second.waitForFinished();
        QCOMPARE(budget.heldBytes(), 0);
        { auto huge = budget.take(1000); QCOMPARE(budget.heldBytes(), 1000); }
        // The peak of 2 is the first share together with the small one, 60 + 40 = 100, which fits
        // exactly. The waiting share of 60 got in only after the first was released.
        QCOMPARE(budget.peakShares(), 2);
    }

    void largeListsAreDecodedOneAtATime()
    {
        // Lists (and bodies with invalid UTF-8) larger than the budget: the three kinds load at once,
        // their decodes run one after another, and each still comes out whole.
        Provider provider;
        // The byte e1 followed by a quote is not valid UTF-8 and has to come out as one
        // replacement character. The backslash after it also ends the hex escape, which would
        // otherwise take in any hex digits that follow.
        provider.movies = "[{\"stream_id\":1,\"name\":\"Ol\xe1\",\"added\":\"10\",\"category_id\":\"1\"}]";
        PlayerApiClient client(credentialsFor(provider.server.url()));
        auto store = makeStore(client);
        CatalogLoadBudget &budget = CatalogLoadBudget::instance();
        // With a budget of 1 byte even an empty list of two bytes is too large, so a share is
        // granted only when no other is held. The budget is one shared instance, so the peak left
        // by earlier loads is reset as well.
        budget.setBytesForTests(1);
        budget.resetPeakForTests();
        const int failed = awaitTask(store->fetchAll(true));
        // Restored before the checks, because a failed QCOMPARE returns at once and would leave
        // the tiny budget in place.
        budget.setBytesForTests(CatalogLoadBudget::defaultBytes);
        QCOMPARE(failed, 0);
        QCOMPARE(budget.peakShares(), 1);
        QCOMPARE(budget.heldBytes(), 0);
        QCOMPARE(store->loaded(CatalogKind::filmes)->item(0).name(), u"Ol\uFFFD"_s);
    }
};

// Runs the tests with a QCoreApplication, which gives the spies and network replies an event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestCatalogStore)
#include "tst_catalog_store.moc"
