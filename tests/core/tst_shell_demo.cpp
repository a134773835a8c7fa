// The shell's logic without a window, against the demo server: catalog preparation, refresh, section
// changes and the user-name identity that rebuilds every screen.

#include "catalog/CatalogStore.h"
#include "core/AppRoot.h"
#include "core/CatalogPreparation.h"
#include "core/ShellController.h"
#include "library/FavouritesStore.h"
#include "settings/ParentalLock.h"
#include "storage/DetailsFile.h"
#include "storage/PreferencesStore.h"
#include "text/TitleDetails.h"

#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "TempDataHome.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The server process is shared by all tests, and so are the singletons behind AppRoot,
// FavouritesStore and ParentalLock. The tests therefore rely on init and cleanup to restore the
// server's state and the signed-out state between them.
class TestShell : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;

    // Adds up the requests for the three catalog lists, so one complete load raises the result by
    // 3. Category and account queries are not counted.
    int listRequests() const
    {
        return DemoControl::requestCount(m_server.providerUrl(), u"/player_api.php"_s, u"get_live_streams"_s)
               + DemoControl::requestCount(m_server.providerUrl(), u"/player_api.php"_s, u"get_vod_streams"_s)
               + DemoControl::requestCount(m_server.providerUrl(), u"/player_api.php"_s, u"get_series"_s);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        // The server outlives each test, so request counts and faults left by the previous one
        // have to go; the exact counts in the refresh test depend on it.
        DemoControl::reset(m_server.providerUrl());
    }

    // Runs after failed tests as well. AppRoot is a singleton, and the next test expects to start
    // signed out, for example when it counts identity changes from zero.
    void cleanup() { AppRoot::instance().setCredentials(std::nullopt); }

    void preparationEndsEvenWhenACatalogFails_data()
    {
        QTest::addColumn<QString>("failingAction"); // empty: nothing fails
        QTest::addColumn<int>("failed");
        QTest::addRow("all load") << QString() << 0;
        QTest::addRow("movies fail") << u"get_vod_streams"_s << 1;
    }
    void preparationEndsEvenWhenACatalogFails()
    {
        QFETCH(QString, failingAction);
        QFETCH(int, failed);
        TempDataHome home;
        // The fault matches a single action, so the other two catalogs still load and exactly one
        // failure is expected.
        if (!failingAction.isEmpty())
            DemoControl::addFault(m_server.providerUrl(),
                                  QJsonObject{{u"action"_s, failingAction}, {u"fault"_s, u"status"_s}, {u"status"_s, 500}});
        AppScope scope(DemoControl::credentials(m_server.port()));
        CatalogPreparation preparation;
        // Connected before setScope, which starts the preparation, so that the signal cannot be
        // missed.
        QSignalSpy finished(&preparation, &CatalogPreparation::finished);
        preparation.setScope(&scope);
        QVERIFY(finished.wait(20000));
        QCOMPARE(preparation.failedCatalogs(), failed);
        // The end must be announced once for the whole preparation, not once per catalog.
        QCOMPARE(finished.size(), 1);
    }

    void refreshAskedTwiceRunsOnce()
    {
        TempDataHome home;
        AppScope scope(DemoControl::credentials(m_server.port()));
        ShellController shell;
        shell.setScope(&scope);
        QSignalSpy finished(&shell, &ShellController::refreshFinished);
        QSignalSpy closePages(&shell, &ShellController::closePagesRequested);

        shell.refreshCatalogs();
        QVERIFY(shell.refreshing());
        // Asked while the first refresh is running, so it has to be dropped: neither started
        // alongside nor queued for later.
        shell.refreshCatalogs();
        QVERIFY(finished.wait(20000));
        QCoreApplication::processEvents(); // a second refresh, had one been queued, starts from here
        QCOMPARE(finished.size(), 1);
        QVERIFY(!shell.refreshing());
        // One request for each of the three lists; a second refresh would have brought the count
        // to 6.
        QCOMPARE(listRequests(), 3);
        QCOMPARE(shell.contentsGeneration(), 1);
        QCOMPARE(closePages.size(), 1);

        // The refresh is forced: the three lists are asked again even though they are in memory.
        shell.refreshCatalogs();
        QVERIFY(finished.wait(20000));
        QCOMPARE(listRequests(), 6);
        QCOMPARE(shell.contentsGeneration(), 2);
    }

    // A provider that is down during a refresh must not cost the catalogs the sections already show.
    void failedRefreshKeepsTheCatalogsAndFiles()
    {
        TempDataHome home;
        AppScope scope(DemoControl::credentials(m_server.port()));
        CatalogStore *store = scope.store();
        // Connected before the load, as the writes finish on their own after the catalogs are in
        // memory.
        QSignalSpy written(store, &CatalogStore::cacheWriteFinished);
        QCOMPARE(QCoro::waitFor(store->fetchAll()), 0);
        // The files must exist before the provider fails, otherwise the later check that they
        // survive would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 3, 10000);
        const qsizetype movies = store->loaded(CatalogKind::filmes)->size();
        QVERIFY(movies > 0);

        // Matches the path instead of an action, so every query to that endpoint gets a 503 and no
        // catalog can be refreshed.
        DemoControl::addFault(m_server.providerUrl(),
                              QJsonObject{{u"path"_s, u"/player_api.php"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}});
        ShellController shell;
        shell.setScope(&scope);
        QSignalSpy finished(&shell, &ShellController::refreshFinished);
        shell.refreshCatalogs();
        QVERIFY(finished.wait(20000));
        // The generation goes up after a failed refresh too, so it tells that a refresh has ended,
        // not that the contents are new.
        QCOMPARE(shell.contentsGeneration(), 1);
        QVERIFY(!shell.refreshing());
        QCOMPARE(shell.refreshError(), u"Não foi possível baixar a lista do provedor."_s);
        // Each kind is checked twice because the refresh could lose the catalog in memory or its
        // file on disk independently.
        for (int k = 0; k < catalogKindCount; ++k) {
            QVERIFY(store->loaded(CatalogKind(k)).has_value());
            QVERIFY(QFile::exists(store->cacheFilePath(CatalogKind(k))));
        }
        QCOMPARE(store->loaded(CatalogKind::filmes)->size(), movies);

        // The provider is back: the next refresh replaces the catalogs and clears the message.
        DemoControl::clearFaults(m_server.providerUrl());
        const qint64 before = store->loaded(CatalogKind::series)->loadedAtMs();
        // The load time is kept in milliseconds; without a pause a very quick reload could carry
        // the same stamp, and the strict comparison below would fail.
        QTest::qWait(5);
        shell.refreshCatalogs();
        // The message goes away as soon as the new refresh begins, before its result is known. The
        // same check after the wait shows that success does not bring it back.
        QVERIFY(shell.refreshError().isEmpty());
        QVERIFY(finished.wait(20000));
        QVERIFY(shell.refreshError().isEmpty());
        QVERIFY(store->loaded(CatalogKind::series)->loadedAtMs() > before);
    }

    // The stored favourites reach the screens without any screen asking for them.
    void mainScreenStartLoadsTheFavourites()
    {
        TempDataHome home;
        // Written before the main screen starts, which is what loads it. The entry has t 1 and i
        // "42", and it is found under the key "filmes:42", so t is the number of the catalog kind.
        PreferencesStore::instance().writeText(u"favoritos"_s, u"[{\"i\":\"42\",\"n\":\"Duna\",\"t\":1}]"_s);
        FavouritesStore &favourites = FavouritesStore::instance();
        QVERIFY(!favourites.isFavouriteKey(u"filmes:42"_s));
        AppScope scope(DemoControl::credentials(m_server.port()));
        ShellController shell;
        shell.setScope(&scope);
        // Connected only now, so that it counts just the change made by the load.
        QSignalSpy changed(&favourites, &FavouritesStore::changed);
        shell.startMainScreen();
        // Checked without waiting: the favourites have to be ready when startMainScreen returns.
        QVERIFY(favourites.isLoaded());
        QVERIFY(favourites.isFavouriteKey(u"filmes:42"_s));
        QCOMPARE(changed.size(), 1);
    }

    // A switch of server address gives the screen a new scope: it must know the details file too, or
    // its next save would rewrite the file with only what it fetched itself.
    void addressSwitchLoadsTheDetailsFile()
    {
        TempDataHome home;
        AppRoot &root = AppRoot::instance();
        root.setCredentials(DemoControl::credentials(m_server.port()));
        ShellController shell;
        shell.setScope(root.scope());
        const QString path = root.scope()->titleDetails()->detailsFile().filePath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Puts a movie in the file as an earlier run would have left it, with the current time in
        // milliseconds as its stamp.
        file.write("{\"7\":{\"s\":\"Do arquivo\",\"t\":" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "}}");
        file.close();
        shell.startMainScreen();
        // The file is loaded in the background, so the entry is polled for. It must be there
        // before the next step adds to the same file.
        QTRY_VERIFY(root.scope()->titleDetails()->knownMovieDetails(u"7"_s).has_value());
        // Fetched just before the switch: its save is still pending.
        root.scope()->titleDetails()->detailsFile().put(u"8"_s, nlohmann::ordered_json{{"s", "Da rede"}});

        // The next port serves only to make the address differ. No answer from it is needed,
        // because both entries must come from the details file.
        root.setCredentials(DemoControl::credentials(m_server.port() + 1));
        shell.setScope(root.scope()); // what the screen's binding does
        // Asked for again, since the switch replaced the scope and the service of the former one
        // must not be used any more.
        TitleDetailsService *details = root.scope()->titleDetails();
        QTRY_VERIFY(details->knownMovieDetails(u"7"_s).has_value());
        // No polling is needed here, as 7 and 8 arrive with the same load. Finding 8 shows that
        // the pending save of the former scope reached the file before the new scope read it.
        QVERIFY(details->knownMovieDetails(u"8"_s).has_value());
    }

    // Runs without a scope: changing section needs neither credentials nor catalogs. Leaving a
    // section must lock the parental lock again and close the open pages.
    void sectionChangeClosesPagesAndTheLock()
    {
        // The lock is a singleton, so a state left by another test is cleared first.
        ParentalLock::instance().resetForTests();
        ShellController shell;
        QSignalSpy closePages(&shell, &ShellController::closePagesRequested);
        QSignalSpy homeReload(&shell, &ShellController::homeProgressReloadRequested);
        ParentalLock::instance().unlock();
        shell.selectSection(ShellController::Movies);
        QCOMPARE(shell.currentSection(), int(ShellController::Movies));
        QVERIFY(!ParentalLock::instance().isUnlocked());
        QCOMPARE(closePages.size(), 1);
        shell.selectSection(ShellController::Home);
        QCOMPARE(homeReload.size(), 1);
        // 7 is not a known section, so the request is ignored and Home stays current.
        shell.selectSection(7);
        QCOMPARE(shell.currentSection(), int(ShellController::Home));
    }

    // The identity follows the user name alone. Signing in makes 1 change, a new port for the same
    // name adds none, the name "teste" makes it 2, and signing out makes it 3, while the scope is
    // replaced even when only the address differs.
    void onlyANewUserNameRebuildsTheScreens()
    {
        TempDataHome home;
        AppRoot &root = AppRoot::instance();
        QSignalSpy identity(&root, &AppRoot::identityChanged);
        QSignalSpy scope(&root, &AppRoot::scopeChanged);

        root.setCredentials(DemoControl::credentials(m_server.port()));
        QCOMPARE(identity.size(), 1);
        QCOMPARE(root.username(), u"demo"_s);
        // The same account on another address (a reserve server): new scope, same screens.
        root.setCredentials(DemoControl::credentials(m_server.port() + 1));
        QCOMPARE(identity.size(), 1);
        QCOMPARE(scope.size(), 2);
        // The new scope must carry the new address; an unchanged identity must not leave the old
        // server in use.
        QVERIFY(root.scope()->credentials().baseUrl().endsWith(u':' + QString::number(m_server.port() + 1)));
        root.setCredentials(DemoControl::credentials(m_server.port(), u"teste"_s));
        QCOMPARE(identity.size(), 2);
        root.setCredentials(std::nullopt);
        QCOMPARE(identity.size(), 3);
        QVERIFY(!root.signedIn());
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell_demo.moc"
