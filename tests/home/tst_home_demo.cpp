// The home page's rules against the demo server: the load and its error view, the prepared result
// taken once, the titles in progress (re-read on every change, re-targeted at the current account),
// and the streaming lists with their caches.

#include "browse/CatalogBrowserController.h"
#include "catalog/CatalogStore.h"
#include "home/HomeController.h"
#include "home/StreamingProviders.h"
#include "library/ProgressStore.h"
#include "playback/PlayerRequest.h"
#include "settings/ParentalLock.h"
#include "ui/CoverPipeline.h"

#include "AwaitTask.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "TempDataHome.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Runs the home controller against one demo server that serves all the tests, while the data home
// and the AppScope are made anew for each. The tests load through controller(), either waiting for
// a task or polling isLoaded(), and then read the models. Stores reached through instance() are
// shared by the whole process, so tests that write to them clear what they wrote.
class TestHomeDemo : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    std::unique_ptr<TempDataHome> m_home;
    // Declared after m_home so that it is destroyed first, the same order cleanup() follows.
    std::unique_ptr<AppScope> m_scope;

    // The controller gets a plain pointer to the scope and must not outlive it. The tests hold it
    // in a local variable, which is gone before cleanup() drops the scope.
    std::unique_ptr<HomeController> controller()
    {
        auto home = std::make_unique<HomeController>();
        home->setScope(m_scope.get());
        // The covers test calls this again with true, because it needs the covers fetched ahead
        // that the other tests do without.
        home->setLimitsForTests(500ms, false);
        return home;
    }

    Catalog catalog(CatalogKind kind) { return awaitTask(m_scope->store()->fetchCatalog(kind)); }

private Q_SLOTS:
    // The backend address is known once the server runs, and it is put in the environment before
    // init() makes the first scope.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        qputenv("PELMOX_BACKEND_URL", m_server.backendUrl().toUtf8());
    }

    void init()
    {
        DemoControl::reset(m_server.providerUrl());
        m_home = std::make_unique<TempDataHome>();
        m_scope = std::make_unique<AppScope>(DemoControl::credentials(m_server.port()));
        // The lock is shared by the process, so an unlock left by an earlier test would otherwise
        // show adult titles in the next one.
        ParentalLock::instance().resetForTests();
    }
    void cleanup()
    {
        m_scope.reset();
        m_home.reset();
    }

    void loadFillsTheLists()
    {
        auto home = controller();
        // The testers are attached before start(), so they check the models' signals and indexes
        // while the lists fill, and report a broken rule as a test failure.
        QAbstractItemModelTester heroes(home->heroes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester cards(home->continueCards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        home->start();
        // start() returns before the answers arrive, so the loading state must be visible at once.
        QVERIFY(home->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(home->isLoaded(), 30000);
        QVERIFY(home->error().isEmpty());
        QCOMPARE(home->heroes()->rowCount(), 6);
        QStringList kinds;
        for (const HeroSlide &slide : home->heroes()->slides())
            kinds << (slide.series ? u"s"_s : u"m"_s);
        // Films and series take turns, film first: six slides, three of each.
        QCOMPARE(kinds.join(QString()), u"msmsms"_s);
        QCOMPARE(home->recentMovies()->rowCount(), 10);
        QCOMPARE(home->recentSeries()->rowCount(), 10);
        QCOMPARE(home->continueCards()->rowCount(), 0);
        // The first hero title was fetched ahead: its backdrop is known.
        QVERIFY(!home->heroes()->slideAt(0).backdrop.isEmpty());

        // Moving on fetches the next title's details first.
        awaitTask(home->moveHeroTask(1));
        QCOMPARE(home->heroIndex(), 1);
        QVERIFY(!home->heroes()->slideAt(1).backdrop.isEmpty());
    }

    void moviesAndSeriesCoversAreFetchedAhead()
    {
        auto home = controller();
        // Replaces the limits set in controller() and must come before start().
        home->setLimitsForTests(500ms, true);
        home->start();
        QTRY_VERIFY_WITH_TIMEOUT(home->isLoaded(), 30000);
        // The first covers of each section's first category land in memory without opening them.
        for (const CatalogKind kind : {CatalogKind::filmes, CatalogKind::series}) {
            const Catalog c = catalog(kind);
            const auto rows = c.rowsOfCategory(CatalogBrowserController::defaultCategory(c));
            int checked = 0;
            for (size_t i = 0; i < rows.size() && checked < 2; ++i) {
                // Rows without a cover become an empty string and are passed over without counting
                // towards the two.
                const QString cover = QString::fromUtf8(c.iconUtf8(rows[i]).value_or(QByteArrayView()));
                if (cover.isEmpty())
                    continue;
                ++checked;
                QTRY_VERIFY_WITH_TIMEOUT(!CoverPipeline::instance().cached(cover, CatalogBrowserController::coverDecodeWidth).isNull(), 20000);
            }
            // Without this check, a category with no covers would pass with nothing looked at.
            QCOMPARE(checked, 2);
        }
    }

    void failedLoadShowsTheErrorThenRetries()
    {
        // Only the film list is made to fail, with status 500; that one list is enough to fail the
        // whole load.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/player_api.php"_s},
                                                                           {u"action"_s, u"get_vod_streams"_s},
                                                                           {u"fault"_s, u"status"_s},
                                                                           {u"status"_s, 500},
                                                                           {u"times"_s, -1}}));
        auto home = controller();
        // A failed load still ends normally for the waiting caller: the failure shows in error(),
        // not as an exception here.
        awaitTask(home->loadTask());
        QVERIFY(!home->isLoaded());
        QCOMPARE(home->error(), u"Não foi possível baixar a lista do provedor."_s);

        DemoControl::clearFaults(m_server.providerUrl());
        home->load();
        // A retry clears the old message straight away, before its own result is known.
        QVERIFY(home->error().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(home->isLoaded(), 30000);
    }

    void preparedResultIsTakenOnce()
    {
        awaitTask(HomeController::prepareForShell(m_scope.get()));
        QVERIFY(HomeController::hasPrepared(m_scope.get()));
        auto other = std::make_unique<AppScope>(DemoControl::credentials(m_server.port()));
        // The prepared result belongs to the scope object: another scope with the same credentials
        // does not find it.
        QVERIFY(!HomeController::hasPrepared(other.get()));

        auto home = controller();
        home->start();
        // No waiting: the catalogs are there.
        QVERIFY(home->isLoaded());
        QCOMPARE(home->heroes()->rowCount(), 6);
        QVERIFY(!HomeController::hasPrepared(m_scope.get()));
        auto second = controller();
        second->start();
        // The first controller used up the prepared result, so the second one on the same scope
        // has to load for itself.
        QVERIFY(second->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(second->isLoaded(), 30000);
    }

    void continueWatching()
    {
        const Catalog movies = catalog(CatalogKind::filmes);
        const CatalogItem movie = movies.item(3);
        ProgressStore &progress = ProgressStore::instance();
        auto home = controller();
        // Loaded before anything is recorded, so the cards below can only come from picking up
        // changes in the progress store.
        awaitTask(home->loadTask());
        QCOMPARE(home->continueCards()->rowCount(), 0);

        // Started on another server address and account; a change is picked up at once.
        progress.recordProgress(movie.key(), movie.name(), u"http://10.0.0.9:8080/movie/outro/senha/"_s + movie.id() + u".mp4"_s,
                                90, 5400, movie.icon());
        QCOMPARE(home->continueCards()->rowCount(), 1);
        // 5400 - 90 leaves 5310 s, or 88.5 minutes, shown rounded up to 89 minutes: 1h 29m.
        QCOMPARE(home->continueCards()->index(0, 0).data(ContinueCardModel::RemainingRole).toString(), u"Faltam 1h 29m"_s);
        const PlayerRequest request = home->continueRequest(0).value<PlayerRequest>();
        // Host, user and password of the stored address are replaced by the current account's; the
        // film id and the file ending stay.
        QCOMPARE(request.url, m_scope->credentials().baseUrl() + u"/movie/demo/demo/"_s + movie.id() + u".mp4"_s);
        QCOMPARE(request.startSeconds, 90);
        QCOMPARE(request.progressKey, movie.key());
        QVERIFY(!request.isLive);

        // A title that left the catalog still shows and still plays.
        progress.recordProgress(u"filmes:999999999"_s, u"Saiu do catálogo (2001)"_s,
                                u"http://10.0.0.9/movie/a/b/999999999.mkv"_s, 600, 3600);
        QCOMPARE(home->continueCards()->rowCount(), 2);
        // The title recorded last comes first, and the year in brackets is left off the card.
        QCOMPARE(home->continueCards()->index(0, 0).data(ContinueCardModel::TitleRole).toString(), u"Saiu do catálogo"_s);
        QVERIFY(home->continueRequest(0).value<PlayerRequest>().url.endsWith(u"/movie/demo/demo/999999999.mkv"_s));
        progress.removeAllHistory();
        QCOMPARE(home->continueCards()->rowCount(), 0);
    }

    void adultEpisodeHiddenWhileLocked()
    {
        const Catalog series = catalog(CatalogKind::series);
        CatalogItem adult;
        // Stops at the first series in an adult category.
        for (qsizetype row = 0; row < series.size() && adult.isNull(); ++row) {
            if (series.isAdultCategory(series.item(row).categoryId()))
                adult = series.item(row);
        }
        QVERIFY(!adult.isNull());
        // The episode's own key is not in the catalog; the series id passed near the end is what
        // ties it to the adult category.
        ProgressStore::instance().recordProgress(u"episodio:900999999"_s, adult.name(), u"http://x/series/a/b/1.mp4"_s,
                                                 600, 3600, std::nullopt, adult.id(), u"T1 E1"_s);
        auto home = controller();
        awaitTask(home->loadTask());
        QCOMPARE(home->continueCards()->rowCount(), 0);
        ParentalLock::instance().unlock();
        // Locking and unlocking must take effect on the loaded page at once, without another load.
        QCOMPARE(home->continueCards()->rowCount(), 1);
        ParentalLock::instance().relock();
        QCOMPARE(home->continueCards()->rowCount(), 0);
        ProgressStore::instance().removeAllHistory();
    }

    void streamingListsAndTheirCaches()
    {
        StreamingCatalog streaming(m_server.backendUrl());
        const Catalog movies = catalog(CatalogKind::filmes);
        const Catalog series = catalog(CatalogKind::series);
        const StreamingProvider apple = *StreamingProvider::byKey(u"appletv"_s);
        const ProviderMatches matches = awaitTask(streaming.providerTitles(apple, movies, series));
        // On the demo server this provider matches series but no films, so one empty half must not
        // count as an empty result.
        QVERIFY(matches.movies.isEmpty());
        QVERIFY(!matches.series.isEmpty());
        QVERIFY(streaming.cachedTitles(apple.key, movies, series));

        // A reloaded catalog (another object) needs new matches; the lines stay cached.
        DemoControl::clearRequests(m_server.providerUrl());
        // The titles may be the same, but matches belong to the catalog object they were made
        // from.
        const Catalog reloaded = awaitTask(m_scope->store()->fetchCatalog(CatalogKind::series, true));
        QVERIFY(!streaming.cachedTitles(apple.key, movies, reloaded));
        awaitTask(streaming.providerTitles(apple, movies, reloaded));
        // Requests were cleared before the reload, so zero means the new matching was done from
        // the lines already held.
        QCOMPARE(DemoControl::requestCount(m_server.providerUrl(), u"/api/streaming/"_s), 0);

        // Nothing at all (Paramount+) is not kept; neither is a failure.
        const StreamingProvider paramount = *StreamingProvider::byKey(u"paramount"_s);
        awaitTask(streaming.providerTitles(paramount, movies, series));
        // An empty result is not remembered, so a later call can ask again.
        QVERIFY(!streaming.cachedTitles(paramount.key, movies, series));
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/api/streaming/8"_s},
                                                                           {u"fault"_s, u"notjson"_s},
                                                                           {u"times"_s, 1}}));
        const ProviderLines failed = awaitTask(streaming.fetchProviderLines(8));
        // A reply that is not JSON gives empty lines, not an exception.
        QVERIFY(failed.isEmpty());
        const ProviderLines again = awaitTask(streaming.fetchProviderLines(8));
        // The fault was set for one request, so the second call gets the real answer. Had the
        // failure been cached, this would be empty as well.
        QVERIFY(!again.movies.isEmpty());
    }
};

QTEST_MAIN(TestHomeDemo)
#include "tst_home_demo.moc"
