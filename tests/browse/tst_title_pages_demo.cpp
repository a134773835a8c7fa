// The movie and series pages' state against the demo server: progress buttons, favourites, season
// choice with its overtaking, the jump to the season watched last, and a failed episode list.

#include "browse/MovieDetailController.h"
#include "browse/SeriesDetailController.h"
#include "catalog/CatalogStore.h"
#include "library/FavouritesStore.h"
#include "playback/PlayerRequest.h"

#include "AwaitTask.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "HeldThreadPool.h"
#include "TempDataHome.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Reads one role of every row as text, so that a whole column compares with a string list in one
// check. Booleans arrive as "true" or "false", and a value that is null or has no text form
// arrives as an empty string.
QStringList column(const QAbstractItemModel *model, int role)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, 0).data(role).toString();
    return values;
}

} // namespace

class TestTitlePages : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    // Declared before the scope, so that even without cleanup() the reverse order of destruction
    // takes the scope down first and the home after it.
    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<AppScope> m_scope;

    // Fetches the whole catalog of the kind through the scope's store and searches it by id. An id
    // that is not there gives a default-constructed item, which movieProgressAndFavourite() rules
    // out before it goes on.
    CatalogItem find(CatalogKind kind, const QString &id)
    {
        const Catalog catalog = awaitTask(m_scope->store()->fetchCatalog(kind));
        for (const CatalogItem &item : catalog.items()) {
            if (item.id() == id)
                return item;
        }
        return {};
    }

    // Opens a series the way the tests need it: scope, waiting times and item are set before the
    // start task, and that task is awaited, so the page returned has its episodes or its error
    // already. The scope must outlive the page, which gets a bare pointer.
    std::unique_ptr<SeriesDetailController> openSeries(const QString &id)
    {
        auto page = std::make_unique<SeriesDetailController>();
        page->setScope(m_scope.get());
        page->setWarmUpsForTests(200ms, 300ms);
        page->setItem(find(CatalogKind::series, id));
        awaitTask(page->startTask());
        return page;
    }

private Q_SLOTS:
    // Runs once before the first test. One server process serves them all, and a failure here
    // makes Qt Test skip every test function.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        // The server lives on from test to test, and failedEpisodeList() does not take back the
        // fault it adds, so its state is reset before each test.
        DemoControl::reset(m_server.providerUrl());
        // The home comes first and the scope second; cleanup() goes the other way round, so no
        // scope exists without its temporary home.
        m_home = std::make_unique<TempDataHome>();
        m_scope = std::make_unique<AppScope>(DemoControl::credentials(m_server.port()));
    }
    void cleanup()
    {
        m_scope.reset();
        m_home.reset();
    }

    void movieProgressAndFavourite()
    {
        const CatalogItem movie = find(CatalogKind::filmes, u"100001"_s);
        QVERIFY(!movie.isNull());
        // 3000 of 7200 seconds watched leaves 4200, which is the 70 minutes the label below must
        // show.
        ProgressStore::instance().recordProgress(movie.key(), movie.name(), u"http://x"_s, 3000, 7200);
        MovieDetailController page;
        page.setScope(m_scope.get());
        page.setBackdropWarmUpForTests(200ms);
        page.setItem(movie);
        QVERIFY(!page.detailsKnown());
        awaitTask(page.startTask());
        QVERIFY(page.detailsKnown());
        QVERIFY(!page.plot().isEmpty());
        QVERIFY(page.backdrop().startsWith(u"http"_s));
        QCOMPARE(page.facts()->facts().first().text, u"Filme"_s);
        QVERIFY(page.facts()->rowCount() >= 3);
        QVERIFY(page.hasProgress());
        QCOMPARE(page.continueLabel(), u"Continuar - faltam 70m"_s);
        QCOMPARE(page.watchLabel(), u"Do início"_s);
        // The request travels in a QVariant. Were another type inside, value() would give a
        // default-constructed request and the comparisons below would fail.
        const PlayerRequest request = page.playRequest(page.resumeSeconds()).value<PlayerRequest>();
        QCOMPARE(request.startSeconds, 3000);
        QCOMPARE(request.progressKey, u"filmes:100001"_s);

        // Watched to its last two minutes: the entry goes, "Assistir" comes back after the player.
        ProgressStore::instance().recordProgress(movie.key(), movie.name(), u"http://x"_s, 7100, 7200);
        // 7200 - 7100 leaves 100 seconds, less than the two minutes, so the reload finds no entry
        // and the page falls back to its plain label.
        page.reloadProgress();
        QVERIFY(!page.hasProgress());
        QCOMPARE(page.watchLabel(), u"Assistir"_s);

        QSignalSpy favourite(&page, &MovieDetailController::favouriteChanged);
        // The state found is read first, so the test holds whether or not the movie starts as a
        // favourite.
        const bool before = page.isFavourite();
        page.toggleFavourite();
        QCOMPARE(page.isFavourite(), !before);
        QVERIFY(!favourite.isEmpty());
        // Leaves the favourite as the test found it.
        page.toggleFavourite();
    }

    void similarTitlesWaitForTheWorkersIndex()
    {
        // The catalog in memory, its match-key index not built and the pool held: the page's similar
        // titles wait for the worker instead of building the index on the window's thread.
        const CatalogItem movie = find(CatalogKind::filmes, u"100001"_s);
        MovieDetailController page;
        page.setScope(m_scope.get());
        page.setBackdropWarmUpForTests(50ms);
        page.setItem(movie);
        // Held only now, after find() has brought the catalog into memory.
        HeldThreadPool pool;
        QVERIFY(pool.isHeld());
        // This must finish while the pool is held: the details arrive, and the similar titles stay
        // at zero rows instead of blocking the page.
        awaitTask(page.startTask());
        QVERIFY(page.detailsKnown());
        QCOMPARE(page.similar()->rowCount(), 0);
        pool.release();
        // The rows arrive some time after the release, so the check is repeated with the event
        // loop running until they do or the time-out ends it.
        QTRY_VERIFY(page.similar()->rowCount() > 0);
    }

    void movieWithoutDetails()
    {
        MovieDetailController page;
        page.setScope(m_scope.get());
        page.setItem(find(CatalogKind::filmes, u"100002"_s));
        awaitTask(page.startTask());
        // Known means that loading has ended, not that it found something: this movie has a single
        // fact and no backdrop.
        QVERIFY(page.detailsKnown());
        QCOMPARE(page.facts()->facts(), QList<DetailFact>{(DetailFact{u"movie"_s, u"Filme"_s})});
        QCOMPARE(page.backdrop(), QString());
        QCOMPARE(page.watchLabel(), u"Assistir"_s);
    }

    void seriesOpensOnTheSeasonWatchedLast()
    {
        auto page = openSeries(u"700001"_s);
        // The two testers check the models at every change until the test ends and turn a broken
        // model rule into a test failure. Declared after the page, they go before its models do.
        QAbstractItemModelTester seasons(page->navigator()->seasons(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester cards(page->navigator()->cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(page->error().isEmpty());
        // The seasons are in numeric order; sorted as text, 10 would stand before 2.
        QCOMPARE(column(page->navigator()->seasons(), SeasonChipModel::SeasonRole), (QStringList{u"1"_s, u"2"_s, u"10"_s}));
        QCOMPARE(page->navigator()->season(), 1);
        QVERIFY(page->facts()->facts().contains(DetailFact{u"list"_s, u"3 temporadas"_s}));
        QCOMPARE(page->playLabel(), u"Assistir"_s);
        // Stills that are null, "null" or not an address show the series cover.
        const QStringList stills = column(page->navigator()->cards(), EpisodeCardModel::StillRole);
        // mid(1, 3) takes the second to fourth cards, the ones with such stills. The model gives
        // an empty text for them.
        QCOMPARE(stills.mid(1, 3), (QStringList{QString(), QString(), QString()}));
        QVERIFY(column(page->navigator()->cards(), EpisodeCardModel::NumberRole).contains(u"E02"_s));

        // An episode of season 2 watched: the next opening starts there and "Continuar" plays it.
        Episode second;
        // Takes the first episode of season 2. The page's list covers all seasons, though the
        // cards show season 1.
        for (const Episode &episode : page->episodes()) {
            if (episode.season == 2) {
                second = episode;
                break;
            }
        }
        QVERIFY(!second.id.isEmpty());
        // Saved under the episode's own key, with the series' id beside it, which ties the entry
        // to this page.
        ProgressStore::instance().recordProgress(ProgressStore::episodeKey(second.id), page->title(), u"http://x"_s, 600,
                                                 2400, std::nullopt, page->item().id(), u"T2"_s);
        // The open page follows every progress change (bars), without jumping.
        QCOMPARE(page->navigator()->season(), 1);
        QCOMPARE(page->playLabel(), u"Continuar T2 E%1"_s.arg(second.episodeNumber));
        const PlayerRequest request = page->playTargetRequest().value<PlayerRequest>();
        QCOMPARE(request.progressKey, ProgressStore::episodeKey(second.id));
        QCOMPARE(request.startSeconds, 600);
        QCOMPARE(request.subtitle, u"T2 E%1"_s.arg(second.episodeNumber));
        // The true argument asks for the jump. The save above updated the label and the play
        // target but left season 1 on show.
        page->loadProgress(true); // as after the player closes
        QCOMPARE(page->navigator()->season(), 2);

        // A second page made from scratch must find season 2 from the stored progress alone, with
        // no call to loadProgress() by the test.
        auto again = openSeries(u"700001"_s);
        QCOMPARE(again->navigator()->season(), 2);
        const QStringList playing = column(again->navigator()->cards(), EpisodeCardModel::PlayingRole);
        QCOMPARE(playing.count(u"true"_s), 1);
    }

    void seasonFollowsThePlayersLastSave()
    {
        // Each save a millisecond after the one before: two saves within one millisecond would leave
        // "watched last" undecided.
        ProgressStore::instance().setClockForTests([t = QDateTime::currentMSecsSinceEpoch()]() mutable { return ++t; });
        // The store is a singleton that outlives this test, so the real clock must come back even
        // when a failed check returns early.
        const auto realClock = qScopeGuard([] { ProgressStore::instance().setClockForTests(nullptr); });
        auto page = openSeries(u"700001"_s);
        // Gives the first episode of a season, or a default one with an empty id if the season has
        // none, which the check on season 10 relies on.
        const auto episodeOf = [&](int season) {
            for (const Episode &episode : page->episodes()) {
                if (episode.season == season)
                    return episode;
            }
            return Episode();
        };
        // Stands in for the player: every call stores the same position, 600 of 2400, so that only
        // the time of saving tells which episode was watched last.
        const auto save = [&](const Episode &episode) {
            ProgressStore::instance().recordProgress(ProgressStore::episodeKey(episode.id), page->title(),
                                                     u"http://x"_s, 600, 2400, std::nullopt, page->item().id(),
                                                     u"T%1"_s.arg(episode.season));
        };
        QVERIFY(!episodeOf(10).id.isEmpty());
        save(episodeOf(2));
        QCOMPARE(page->navigator()->season(), 1);

        // The player of an episode of season 10 closes: the page hears it before the player's page,
        // taken down, saves the last position, so the close shows the season of the older entry.
        page->loadProgress(true);
        QCOMPARE(page->navigator()->season(), 2);
        // The save that follows the close moves the page once more, from season 2 to season 10.
        save(episodeOf(10));
        QCOMPARE(page->navigator()->season(), 10);

        // Only that save moves the page; later ones follow the bars without jumping.
        awaitTask(page->selectSeasonTask(1));
        save(episodeOf(2));
        QCOMPARE(page->navigator()->season(), 1);

        // A season chosen between the close and the save stays.
        page->loadProgress(true);
        QCOMPARE(page->navigator()->season(), 2);
        // Choosing a season by hand ends the wait for the player's save, so the save for season 10
        // below no longer moves the page.
        awaitTask(page->selectSeasonTask(1));
        save(episodeOf(10));
        QCOMPARE(page->navigator()->season(), 1);
    }

    void laterSeasonChoiceOvertakes()
    {
        auto page = openSeries(u"700001"_s);
        QList<int> shown;
        // Notes the season shown at each change, so a brief appearance of season 2 would be caught
        // even though season 10 is shown in the end.
        connect(page->navigator(), &EpisodeNavigator::seasonChanged, this, [&] { shown << page->navigator()->season(); });
        // No event loop runs between the two choices, so the second comes while the first is still
        // pending and must replace it.
        page->selectSeason(2);
        QCOMPARE(page->navigator()->pendingSeason(), 2);
        page->selectSeason(10);
        QCOMPARE(page->navigator()->pendingSeason(), 10);
        QTRY_COMPARE(page->navigator()->season(), 10);
        // Zero stands for no choice under way.
        QCOMPARE(page->navigator()->pendingSeason(), 0);
        QVERIFY(!shown.contains(2));
        QCOMPARE(column(page->navigator()->seasons(), SeasonChipModel::ChosenRole), (QStringList{u"false"_s, u"false"_s, u"true"_s}));
    }

    void failedEpisodeList()
    {
        // The fault is limited to one action, so the catalog that find() fetches still loads and
        // only the episode list fails.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/player_api.php"_s},
                                                                           {u"action"_s, u"get_series_info"_s},
                                                                           {u"fault"_s, u"notjson"_s},
                                                                           {u"times"_s, -1}}));
        auto page = openSeries(u"700002"_s);
        QCOMPARE(page->error(), u"Falha ao carregar episódios."_s);
        // A failed list stays unknown, with an error text and no play label, while the facts that
        // come from the item itself are still shown.
        QVERIFY(!page->episodesKnown());
        QCOMPARE(page->playLabel(), QString());
        QCOMPARE(page->navigator()->seasons()->rowCount(), 0);
        QCOMPARE(page->facts()->facts().first().text, u"Série"_s);
    }
};

// The test class is defined in this source file, so moc's output has to be included after it.
QTEST_MAIN(TestTitlePages)
#include "tst_title_pages_demo.moc"
