// The browser's rules without a window, against the demo server: first load and forced retry, the
// default category, clicks that overtake each other, search, the pseudo-categories, the adult guard.

#include "browse/CatalogBrowserController.h"
#include "catalog/CatalogStore.h"
#include "library/FavouritesStore.h"
#include "library/ProgressStore.h"
#include "settings/ParentalLock.h"
#include "text/TitleSearch.h"

#include "AwaitTask.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "HeldThreadPool.h"
#include "TempDataHome.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Reads the titles through the model's role, as a view would, in row order.
QStringList names(const TitleGridModel *grid)
{
    QStringList values;
    for (int row = 0; row < grid->rowCount(); ++row)
        values << grid->index(row, 0).data(TitleGridModel::TitleRole).toString();
    return values;
}

// The id of the first highlighted row, or an empty string when no row is highlighted, as search
// expects for a one-letter query.
QString highlighted(const CategoryListModel *model)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(CategoryListModel::SelectedRole).toBool())
            return model->index(row, 0).data(CategoryListModel::IdRole).toString();
    }
    return {};
}

// The first category in catalog order whose name is adult or not, as asked. Without a match the
// result has an empty id, so a caller that needs a real category checks that.
Category firstCategory(const Catalog &catalog, bool adult)
{
    for (const Category &category : catalog.categories()) {
        if (ParentalLock::isAdultName(category.name) == adult)
            return category;
    }
    return {};
}

} // namespace

// Each test gets its own data home and scope, but the server, the parental lock and the stores
// reached through instance() outlive a single test. That is why init puts them back to a known
// state.
class TestCatalogBrowser : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    std::unique_ptr<TempDataHome> m_home;
    // Browsers receive this as a raw pointer. They are locals of the test functions, so they are
    // gone before cleanup resets the scope.
    std::unique_ptr<AppScope> m_scope;

    // Returns a browser whose catalog is loaded and whose search names are ready, so a test can
    // call setQuery and compare the grid on the next line. Scope and kind must be set before the
    // load starts.
    std::unique_ptr<CatalogBrowserController> loadedBrowser(CatalogKind kind = CatalogKind::filmes)
    {
        auto browser = std::make_unique<CatalogBrowserController>();
        browser->setScope(m_scope.get());
        browser->setKind(kind);
        browser->setWarmUpLimitsForTests(300ms, 300ms);
        awaitTask(browser->loadTask(false));
        // The first search waits for the catalog's folded names, built on a worker after the load.
        if (!QTest::qWaitFor([&] { return prepareCatalogIndexes(browser->catalog()).isFinished(); }))
            QTest::qFail("the catalog indexes were not built", __FILE__, __LINE__);
        // qFail only records the failure. QVERIFY cannot be used here, as its bare return does not
        // compile in a function that returns a value, so the browser is returned in either case.
        return browser;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        // Clears what an earlier test left on the server, even one that stopped at a failed check
        // before its own clearFaults.
        DemoControl::reset(m_server.providerUrl());
        m_home = std::make_unique<TempDataHome>();
        m_scope = std::make_unique<AppScope>(DemoControl::credentials(m_server.port()));
        ParentalLock::instance().resetForTests();
        // Toggling a favourite removes it, so this empties the list. Movies are enough: no test
        // here adds a favourite of another kind.
        for (const CatalogItem &item : FavouritesStore::instance().favouritesOf(CatalogKind::filmes))
            FavouritesStore::instance().toggle(item);
    }
    void cleanup()
    {
        // The scope goes before the data home, so its objects no longer exist when the directory
        // is removed.
        m_scope.reset();
        m_home.reset();
    }

    void firstLoadShowsTheFirstCategory()
    {
        auto browser = loadedBrowser();
        // The two testers stay attached until the test ends and fail it if a model breaks the item
        // model rules.
        QAbstractItemModelTester categories(browser->categories(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester grid(browser->grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(browser->isLoaded());
        QVERIFY(browser->error().isEmpty());
        const Catalog &catalog = browser->catalog();
        // The default is the first category that is not adult, which need not be the first in the
        // list.
        QCOMPARE(browser->selected(), firstCategory(catalog, false).id);
        QCOMPARE(highlighted(browser->categories()), browser->selected());
        // Every provider category is listed, adult ones too, after the two pseudo-categories: 10
        // categories give 12 rows.
        QCOMPARE(browser->categories()->rowCount(), catalog.categories().size() + 2);
        QCOMPARE(browser->categories()->index(0, 0).data(CategoryListModel::NameRole).toString(), u"Continuar"_s);
        QCOMPARE(browser->categories()->index(1, 0).data(CategoryListModel::NameRole).toString(), u"Favoritos"_s);
        // The grid holds the category's rows, in catalog order.
        QVERIFY(browser->grid()->isCatalogBacked());
        // The grid keeps row numbers into the catalog, so comparing the numbers checks both the
        // content and the order.
        const auto rows = catalog.rowsOfCategory(browser->selected());
        QCOMPARE(browser->grid()->rows(), QList<quint32>(rows.begin(), rows.end()));
        QCOMPARE(browser->emptyText(), u"Nada por aqui."_s);
    }

    void failedLoadThenForcedRetry()
    {
        // The error lasts until clearFaults below and not for one answer only, so a second attempt
        // inside the same load would fail as well.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/player_api.php"_s},
                                                                           {u"action"_s, u"get_series"_s},
                                                                           {u"fault"_s, u"status"_s},
                                                                           {u"status"_s, 500},
                                                                           {u"times"_s, -1}}));
        // Built by hand, because loadedBrowser also waits for the indexes of a catalog that is not
        // going to arrive here.
        auto browser = std::make_unique<CatalogBrowserController>();
        browser->setScope(m_scope.get());
        browser->setKind(CatalogKind::series);
        browser->setWarmUpLimitsForTests(100ms, 100ms);
        awaitTask(browser->loadTask(false));
        QVERIFY(!browser->isLoaded());
        QCOMPARE(browser->error(), u"Não foi possível baixar a lista do provedor."_s);

        DemoControl::clearFaults(m_server.providerUrl());
        // Empties the request log, so the count of 1 below covers the forced retry alone.
        DemoControl::clearRequests(m_server.providerUrl());
        QSignalSpy states(browser.get(), &CatalogBrowserController::loadStateChanged);
        // load returns while the work goes on, which makes it possible to see the old error vanish
        // before the new result is in.
        browser->load(true);
        QVERIFY(browser->error().isEmpty()); // cleared as the load starts
        QTRY_VERIFY_WITH_TIMEOUT(browser->isLoaded(), 20000);
        // Exactly one: the forced load really asks the server again, and does not ask twice.
        QCOMPARE(DemoControl::requestCount(m_server.providerUrl(), u"/player_api.php"_s, u"get_series"_s), 1);
        QCOMPARE(browser->error(), QString());
    }

    void laterClickOvertakes()
    {
        auto browser = loadedBrowser();
        const QList<Category> &categories = browser->catalog().categories();
        QVERIFY(categories.size() > 3);
        const QString a = categories.at(1).id;
        const QString b = categories.at(2).id;
        QStringList shown;
        // Records each selection that takes effect. The final state alone would not show that the
        // first category had been displayed for a moment.
        connect(browser.get(), &CatalogBrowserController::selectionChanged, this, [&] { shown << browser->selected(); });
        // A click sets pending and the highlight at once, while selected changes only when the
        // category is ready. The second click must replace the pending one before that happens.
        browser->selectCategory(a);
        QCOMPARE(browser->pending(), a);
        QCOMPARE(highlighted(browser->categories()), a); // acknowledged at once
        browser->selectCategory(b);
        QCOMPARE(highlighted(browser->categories()), b);
        QTRY_COMPARE(browser->selected(), b);
        QVERIFY(browser->pending().isEmpty());
        // The overtaken category must never have become the selection, not even briefly before b.
        QVERIFY2(!shown.contains(a), qPrintable(shown.join(u',')));
    }

    void search()
    {
        auto browser = loadedBrowser();
        const QString category = browser->selected();
        const QStringList categoryTitles = names(browser->grid());

        browser->setQuery(u"a"_s); // one character: still the category, but no row highlighted
        QVERIFY(!browser->isSearching());
        QCOMPARE(names(browser->grid()), categoryTitles);
        QCOMPARE(highlighted(browser->categories()), QString());

        // A title far from the category shown, outside the adult categories.
        const Catalog &catalog = browser->catalog();
        // Walks back from the last title, past adult categories and the category on screen, so
        // that a hit proves the search left the current category. The demo catalog must hold such
        // a title for the walk to end.
        qsizetype row = catalog.size() - 1;
        while (catalog.isAdultCategory(catalog.item(row).categoryId()) || catalog.item(row).categoryId() == category)
            --row;
        const QString someName = catalog.name(row);
        // Spaces and capitals are added so that the name matches only if the query is trimmed and
        // folded.
        browser->setQuery(u"  "_s + someName.toUpper() + u" "_s); // folded and trimmed
        QVERIFY(browser->isSearching());
        QVERIFY(names(browser->grid()).contains(someName)); // across every category
        // A search shows at most 300 titles, however many match.
        QVERIFY(browser->grid()->rowCount() <= 300);

        browser->setQuery(u" zzqx  "_s);
        QCOMPARE(browser->grid()->rowCount(), 0);
        // The message repeats the query as it was typed, spaces included, and not the trimmed form
        // used for matching.
        QCOMPARE(browser->emptyText(), u"Nada encontrado para \" zzqx  \"."_s);

        // Emptying the query brings back the category, its highlight and its titles at once, with
        // no task to wait for.
        browser->setQuery(QString());
        QCOMPARE(browser->selected(), category);
        QCOMPARE(highlighted(browser->categories()), category);
        QCOMPARE(names(browser->grid()), categoryTitles);

        // Choosing a category empties the search.
        browser->setQuery(u"ab"_s);
        // The query "ab" is still set at this point. Selecting must clear it, or the grid would go
        // on showing search results.
        awaitTask(browser->selectTask(CatalogBrowserController::favouritesId.toString()));
        QCOMPARE(browser->query(), QString());
        QCOMPARE(browser->emptyText(), u"Nenhum filme favorito"_s);
    }

    void firstSearchWaitsForTheWorkersNames()
    {
        // The catalog in memory, its folded names not built: the browser's load starts building them
        // on a worker, which the held pool keeps from running, so the window's thread must not.
        const Catalog catalog = awaitTask(m_scope->store()->fetchCatalog(CatalogKind::filmes));
        auto browser = std::make_unique<CatalogBrowserController>();
        browser->setScope(m_scope.get());
        browser->setKind(CatalogKind::filmes);
        browser->setWarmUpLimitsForTests(50ms, 50ms);
        // Held before the load begins, so the index work it starts stays queued. The isHeld check
        // guards the test's premise: with free workers, the later checks could pass or fail by
        // timing.
        HeldThreadPool pool;
        QVERIFY(pool.isHeld());
        // The load must finish although the warm-up cannot, so waiting for the indexes may delay
        // it only within the short limits set above.
        awaitTask(browser->loadTask(false));
        QVERIFY(browser->isLoaded());
        const QStringList categoryTitles = names(browser->grid());
        qsizetype row = catalog.size() - 1;
        while (catalog.isAdultCategory(catalog.item(row).categoryId()))
            --row;
        const QString someName = catalog.name(row);

        // Created after the load, so it counts only the changes the search causes.
        QSignalSpy changed(browser.get(), &CatalogBrowserController::gridChanged);
        browser->setQuery(someName);
        QVERIFY(changed.isEmpty());
        QCOMPARE(names(browser->grid()), categoryTitles);
        // Shows that the names were still unbuilt while the grid was being checked, and that
        // setQuery did not build them on this thread.
        QVERIFY(!prepareCatalogIndexes(catalog).isFinished());

        pool.release();
        QTRY_VERIFY(names(browser->grid()).contains(someName));
        QVERIFY(browser->isSearching());
        // The waiting search is applied once when the names are ready, not once as a guess and
        // again as a correction.
        QCOMPARE(changed.size(), 1);
    }

    void favouritesNewestFirstAndHeartsAtOnce()
    {
        auto browser = loadedBrowser();
        QAbstractItemModelTester tester(browser->grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const CatalogItem first = browser->grid()->itemAt(0);
        const CatalogItem second = browser->grid()->itemAt(1);
        // toggle is followed by a plain check without an event loop, so the grid must hear of the
        // change during the call itself.
        QSignalSpy changes(browser->grid(), &QAbstractItemModel::dataChanged);
        FavouritesStore::instance().toggle(first);
        QVERIFY(!changes.isEmpty()); // the hearts of the grid behind
        QVERIFY(browser->grid()->index(0, 0).data(TitleGridModel::FavouriteRole).toBool());
        FavouritesStore::instance().toggle(second);
        awaitTask(browser->selectTask(CatalogBrowserController::favouritesId.toString()));
        // The second title was marked last and comes first.
        QCOMPARE(names(browser->grid()), (QStringList{second.name(), first.name()}));
        FavouritesStore::instance().toggle(second);
        // Removing a favourite while "Favoritos" is open drops its row without the category being
        // selected again.
        QCOMPARE(names(browser->grid()), QStringList{first.name()});
    }

    void adultCategoriesBehindThePin()
    {
        auto browser = loadedBrowser();
        // The test needs an adult category in the demo catalog; the check below stops it if there
        // is none.
        const Category adult = firstCategory(browser->catalog(), true);
        QVERIFY(!adult.id.isEmpty());
        const QString before = browser->selected();

        // Locked: the PIN is asked (no screen listens here, so nobody answers yes) and nothing changes.
        browser->clickCategory(adult.id);
        // Gives a wrongly started selection time to arrive; comparing at once would pass too
        // easily.
        QTest::qWait(50);
        QCOMPARE(browser->selected(), before);

        // An adult favourite stays out of "Favoritos" while locked.
        const CatalogItem adultItem = browser->catalog().item(browser->catalog().rowsOfCategory(adult.id).front());
        FavouritesStore::instance().toggle(adultItem);
        awaitTask(browser->selectTask(CatalogBrowserController::favouritesId.toString()));
        // The store does hold this title. init emptied the other favourites, so 0 rows means that
        // the lock alone hides it.
        QCOMPARE(browser->grid()->rowCount(), 0);

        // Unlocking refreshes the open "Favoritos" list by itself, with no new selection.
        ParentalLock::instance().unlock(); // as a correct PIN does
        QCOMPARE(names(browser->grid()), QStringList{adultItem.name()});
        awaitTask(browser->selectTask(adult.id));
        QCOMPARE(browser->selected(), adult.id);
        QVERIFY(browser->grid()->rowCount() > 0);

        // "Favoritos" closes the lock again; a hidden selection falls back to the default category.
        awaitTask(browser->selectTask(CatalogBrowserController::favouritesId.toString()));
        QVERIFY(!ParentalLock::instance().isUnlocked());
        // Choosing "Favoritos" has just locked again, so the adult category needs a second unlock
        // before it can be selected.
        ParentalLock::instance().unlock();
        awaitTask(browser->selectTask(adult.id));
        // Locking while an adult category is on screen must leave it during the call, so the next
        // line does not wait.
        ParentalLock::instance().relock();
        QCOMPARE(browser->selected(), CatalogBrowserController::defaultCategory(browser->catalog()));
    }

    void continueListsEachSeriesOnce()
    {
        auto browser = loadedBrowser(CatalogKind::series);
        awaitTask(browser->selectTask(CatalogBrowserController::continueId.toString()));
        QCOMPARE(browser->emptyText(), u"Nenhuma série em andamento"_s);
        const CatalogItem series = browser->catalog().item(3);
        ProgressStore &progress = ProgressStore::instance();
        // Fixed clock values make the second episode the later one without any real waiting.
        progress.setClockForTests([] { return qint64(1'000'000); });
        progress.recordProgress(ProgressStore::episodeKey(u"e1"_s), series.name(), u"http://x/1"_s, 600, 3000,
                                std::nullopt, series.id(), u"T1 E1"_s);
        progress.setClockForTests([] { return qint64(2'000'000); });
        progress.recordProgress(ProgressStore::episodeKey(u"e2"_s), series.name(), u"http://x/2"_s, 1500, 3000,
                                std::nullopt, series.id(), u"T1 E2"_s);
        // An empty function takes the test clock away again, since the store outlives this test.
        progress.setClockForTests({});
        // The browser does not follow the store; a page closing makes it read again.
        QCOMPARE(browser->grid()->rowCount(), 0);
        browser->refreshProgress();
        // Two episodes recorded under the same series id make one row.
        QCOMPARE(names(browser->grid()), QStringList{series.name()});
        // The later episode decides: 1500 of 3000 is 0.5, where the earlier one would give 600 of
        // 3000, 0.2.
        QCOMPARE(browser->grid()->index(0, 0).data(TitleGridModel::ProgressRole).toDouble(), 0.5);
    }

    void allAdultCatalogStartsOnFavourites()
    {
        // Both names must count as adult, so this catalog has no category left to open by default
        // and falls back to the favourites.
        const QList<Category> categories{{u"1"_s, u"Adultos"_s, 1}, {u"2"_s, u"XXX"_s, 1}};
        const Catalog adultOnly = Catalog::fromItems(
            CatalogKind::filmes, 0, categories,
            {CatalogItem(CatalogKind::filmes, u"10"_s, u"A"_s, std::nullopt, std::nullopt, u"1"_s),
             CatalogItem(CatalogKind::filmes, u"11"_s, u"B"_s, std::nullopt, std::nullopt, u"2"_s)});
        QCOMPARE(CatalogBrowserController::defaultCategory(adultOnly), u"@favoritos"_s);
        const Catalog mixed = Catalog::fromItems(
            CatalogKind::filmes, 0, {categories.at(0), {u"3"_s, u"Ação"_s, 1}},
            {CatalogItem(CatalogKind::filmes, u"10"_s, u"A"_s, std::nullopt, std::nullopt, u"1"_s),
             CatalogItem(CatalogKind::filmes, u"12"_s, u"C"_s, std::nullopt, std::nullopt, u"3"_s)});
        // The adult category "1" stands first in the list and is passed over for "3".
        QCOMPARE(CatalogBrowserController::defaultCategory(mixed), u"3"_s);
    }
};

QTEST_MAIN(TestCatalogBrowser)
#include "tst_catalog_browser_demo.moc"
