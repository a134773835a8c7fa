#include "AwaitTask.h"
#include "TempDataHome.h"

#include "library/FavouritesStore.h"
#include "guide/GuidePanelController.h"
#include "livetv/LiveTvController.h"
#include "guide/GuideCache.h"

#include <QAbstractItemModelTester>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The live TV screen's lists and its guide panel, with checked models and a fixed clock.
class TestLiveTvModels : public QObject
{
    Q_OBJECT

    static Catalog sampleCatalog()
    {
        // The counts match the items below: four in 10, one each in 20 and 30. Category 10 carries
        // the variant pair and the nameless channel.
        const QList<Category> categories{{u"10"_s, u"Abertos"_s, 4}, {u"20"_s, u"Adultos"_s, 1}, {u"30"_s, u"Esportes"_s, 1}};
        QList<CatalogItem> items{
            CatalogItem(CatalogKind::canais, u"1"_s, u"Globo HD"_s, u"http://logo/1.png"_s, std::nullopt, u"10"_s),
            CatalogItem(CatalogKind::canais, u"2"_s, u"Globo FHD"_s, std::nullopt, std::nullopt, u"10"_s),
            CatalogItem(CatalogKind::canais, u"3"_s, u""_s, std::nullopt, std::nullopt, u"10"_s), // no name
            CatalogItem(CatalogKind::canais, u"4"_s, u"Band"_s, u"http://logo/4.png"_s, std::nullopt, u"10"_s),
            CatalogItem(CatalogKind::canais, u"5"_s, u"Canal Adulto"_s, std::nullopt, std::nullopt, u"20"_s),
            CatalogItem(CatalogKind::canais, u"6"_s, u"ESPN"_s, std::nullopt, std::nullopt, u"30"_s),
        };
        return Catalog::fromItems(CatalogKind::canais, 0, categories, items);
    }

    // Local time on one fixed day, so the hours given here are the hours expected in the panel's
    // text. An entry built from it cannot run past midnight.
    static QDateTime at(int hour, int minute) { return QDateTime(QDate(2026, 5, 4), QTime(hour, minute)); }
    static GuideEntry entry(const QString &title, int h1, int m1, int h2, int m2)
    {
        return GuideEntry{title, at(h1, m1), at(h2, m2)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Static, so it outlives this function and is still there for the later cases. It is
        // created before the store loads.
        static TempDataHome home;
        FavouritesStore::instance().loadNow();
    }

    void categoryAndChannelModels()
    {
        LiveTvController live;
        // The testers are attached while the models are still empty, so they also check the
        // signals sent when the catalog comes in. A broken model rule fails the test.
        QAbstractItemModelTester categoryTester(live.categories(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester channelTester(live.channels(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Both hooks are replaced before the catalog is adopted, so the made-up logo addresses
        // only ever reach a coroutine that does nothing.
        live.setLogoPrefetch([](QList<CatalogItem>, std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        live.setChannelPreparation([](CatalogItem) -> QCoro::Task<void> { co_return; });
        live.adoptCatalog(sampleCatalog());

        LiveCategoryModel *categories = live.categories();
        // The favourites row comes before the three catalog categories, so row 1 is Abertos and
        // row 2 is Adultos.
        QCOMPARE(categories->rowCount(), 4);
        QCOMPARE(categories->data(categories->index(0), LiveCategoryModel::IdRole).toString(), FavouritesStore::categoryId.toString());
        QCOMPARE(categories->data(categories->index(0), LiveCategoryModel::NameRole).toString(), u"Favoritos"_s);
        QCOMPARE(categories->data(categories->index(0), LiveCategoryModel::IconRole).toString(), u"heart-vazado"_s);
        QCOMPARE(categories->data(categories->index(2), LiveCategoryModel::NameRole).toString(), u"Adultos"_s);
        // After adoption the first catalog category is selected, not the favourites in row 0.
        QVERIFY(categories->data(categories->index(1), LiveCategoryModel::SelectedRole).toBool());

        // The variants of one channel are one row; a channel without a name still has its row.
        LiveChannelModel *channels = live.channels();
        // Four items give three rows: ids 1 and 2 fold into row 0, id 3 is row 1 and id 4 is row
        // 2. Row 0 drops the quality suffix and shows the logo of id 1, the only one of the pair
        // that has one.
        QCOMPARE(channels->rowCount(), 3);
        QCOMPARE(channels->data(channels->index(0), LiveChannelModel::NameRole).toString(), u"Globo"_s);
        QCOMPARE(channels->data(channels->index(0), LiveChannelModel::LogoRole).toString(), u"http://logo/1.png"_s);
        QCOMPARE(channels->data(channels->index(1), LiveChannelModel::NameRole).toString(), QString());
        QCOMPARE(channels->data(channels->index(1), LiveChannelModel::LogoRole).toString(), QString());

        // Hearts follow the favourites without rebuilding the list.
        QSignalSpy resets(channels, &QAbstractItemModel::modelReset);
        QSignalSpy changes(channels, &QAbstractItemModel::dataChanged);
        live.toggleFavourite(2);
        QVERIFY(channels->data(channels->index(2), LiveChannelModel::FavouriteRole).toBool());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        // The second toggle also takes the channel out of the shared store again.
        live.toggleFavourite(2);
        QVERIFY(!channels->data(channels->index(2), LiveChannelModel::FavouriteRole).toBool());

        // Search highlights no category; a new list replaces the old one.
        live.setSearchText(u"es"_s);
        QVERIFY(!categories->data(categories->index(1), LiveCategoryModel::SelectedRole).toBool());
        // The search ignores case and looks beyond the category that was selected: ESPN is in
        // category 30, while the list was showing 10.
        QCOMPARE(channels->rowCount(), 1);
        QCOMPARE(channels->data(channels->index(0), LiveChannelModel::NameRole).toString(), u"ESPN"_s);
    }

    void guidePanel_data()
    {
        // QFETCH and QTEST find these columns by name and type at run time, so a mismatch compiles
        // and fails only when run. The values of each row below follow this order.
        QTest::addColumn<QList<GuideEntry>>("entries");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("times");

        const QString none = u"Programação não encontrada"_s;
        // At 20:15, 15 of the 60 minutes of Jornal have passed: 0.25. The entry with an empty
        // title gets a replacement text but keeps its times.
        QTest::addRow("running at a quarter")
            << QList<GuideEntry>{entry(u"Jornal"_s, 20, 0, 21, 0), entry(u""_s, 21, 0, 22, 0), entry(u"Filme"_s, 22, 0, 23, 30)}
            << 0.25 << u"20:00"_s << u"21:00"_s
            << QStringList{u"Jornal"_s, u"Sem informação"_s, u"Filme"_s}
            << QStringList{u"20:00 - 21:00"_s, u"21:00 - 22:00"_s, u"22:00 - 23:30"_s};
        // Nothing is on at 20:15, so the first row is a placeholder and the next two entries
        // follow it. Late finds no place, as the panel has three rows.
        QTest::addRow("only future entries")
            << QList<GuideEntry>{entry(u"Novela"_s, 21, 0, 22, 0), entry(u"Futebol"_s, 22, 0, 23, 0), entry(u"Late"_s, 23, 0, 23, 50)}
            << 0.0 << u"--:--"_s << u"--:--"_s
            << QStringList{none, u"Novela"_s, u"Futebol"_s}
            << QStringList{u"--:--"_s, u"21:00 - 22:00"_s, u"22:00 - 23:00"_s};
        QTest::addRow("nothing") << QList<GuideEntry>{} << 0.0 << u"--:--"_s << u"--:--"_s
                                 << QStringList{none, none, none} << QStringList{u"--:--"_s, u"--:--"_s, u"--:--"_s};
        // The entry started at 20:00, so it is not upcoming, and its stop in 1970 is before the
        // clock, so it is not running. It fills no row.
        QTest::addRow("stop at the epoch is never current")
            << QList<GuideEntry>{GuideEntry{u"Sem fim"_s, at(20, 0), QDateTime::fromSecsSinceEpoch(0)}}
            << 0.0 << u"--:--"_s << u"--:--"_s << QStringList{none, none, none}
            << QStringList{u"--:--"_s, u"--:--"_s, u"--:--"_s};
    }
    void guidePanel()
    {
        QFETCH(QList<GuideEntry>, entries);
        GuidePanelController panel;
        QAbstractItemModelTester tester(panel.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        panel.setClock([] { return at(20, 15); });
        panel.setFetcher([entries](QString) -> QCoro::Task<QList<GuideEntry>> { co_return entries; });
        QVERIFY(!panel.hasData());
        panel.setChannelName(u"Canal 🎬 Um"_s);
        panel.setStreamId(u"1001"_s);
        // Without an account there is nobody to ask: still invisible.
        QVERIFY(!panel.hasData());
        // The stream id is already set, so giving the scope is what starts the request. Empty
        // credentials are enough because the fetcher above answers.
        AppScope scope(ServerCredentials{});
        panel.setScope(&scope);
        // This turns true for an empty answer too, as in the "nothing" row: it tells that an
        // answer came, not that there are programmes.
        QTRY_VERIFY(panel.hasData());
        QCOMPARE(panel.shownName(), u"Canal 🎬 Um"_s);
        QTEST(panel.progress(), "progress");
        QTEST(panel.startText(), "start");
        QTEST(panel.stopText(), "stop");
        QStringList titles, times;
        // Every row is collected, so comparing the lists also checks that there are exactly three.
        for (int row = 0; row < panel.rows()->rowCount(); ++row) {
            titles << panel.rows()->data(panel.rows()->index(row), GuideRowModel::TitleRole).toString();
            times << panel.rows()->data(panel.rows()->index(row), GuideRowModel::TimesRole).toString();
        }
        QTEST(titles, "titles");
        QTEST(times, "times");
    }

    void guidePanelKeepsOldChannelUntilAnswer()
    {
        GuidePanelController panel;
        QDateTime now = at(20, 15);
        // Captured by reference, so assigning a new value to now moves the panel's time.
        panel.setClock([&now] { return now; });
        int requests = 0;
        panel.setFetcher([&requests](QString id) -> QCoro::Task<QList<GuideEntry>> {
            ++requests;
            // Only channel 2 is slow, which leaves time to look at the panel before its answer.
            // The id is a by-value parameter, so it stays in the coroutine frame across the sleep;
            // captures live in the lambda object instead, and the counter is used before the wait.
            if (id == u"2")
                co_await QCoro::sleepFor(50ms);
            co_return QList<GuideEntry>{entry(u"Programa "_s + id, 20, 0, 21, 0)};
        });
        AppScope scope(ServerCredentials{});
        panel.setScope(&scope);
        panel.setChannelName(u"Um"_s);
        panel.setStreamId(u"1"_s);
        QTRY_VERIFY(panel.hasData());
        panel.setStreamId(u"2"_s);
        panel.setChannelName(u"Dois"_s);
        QCOMPARE(panel.shownName(), u"Um"_s); // the old guide stays while the new one comes
        QCOMPARE(panel.rows()->data(panel.rows()->index(0), GuideRowModel::TitleRole).toString(), u"Programa 1"_s);
        // Waiting here runs the event loop, which lets the sleep end. The title is then compared
        // without waiting, so name and rows must change together.
        QTRY_COMPARE(panel.shownName(), u"Dois"_s);
        QCOMPARE(panel.rows()->data(panel.rows()->index(0), GuideRowModel::TitleRole).toString(), u"Programa 2"_s);

        // Redrawing follows the clock without asking again.
        now = at(20, 45);
        panel.redraw();
        // 45 of 60 minutes have passed at 20:45.
        QCOMPARE(panel.progress(), 0.75);
        // One request for each stream id; the name changes and the redraw added none.
        QCOMPARE(requests, 2);
    }

    void guidePanelAsksAgainForEveryPreview()
    {
        GuidePanelController panel;
        panel.setClock([] { return at(20, 15); });
        QStringList asked;
        panel.setFetcher([&asked](QString id) -> QCoro::Task<QList<GuideEntry>> {
            asked << id;
            co_return QList<GuideEntry>{entry(u"Programa "_s + id, 20, 0, 21, 0)};
        });
        AppScope scope(ServerCredentials{});
        panel.setScope(&scope);
        panel.setChannelName(u"Um"_s);
        panel.setStreamId(u"1"_s);
        QTRY_VERIFY(panel.hasData());

        // The preview stops (a stop, the section left): nothing of the channel stays.
        panel.setStreamId({});
        panel.setChannelName({});
        QVERIFY(!panel.hasData());
        QCOMPARE(panel.shownName(), QString());
        // The rows are not removed when cleared; they go back to the placeholder text.
        QCOMPARE(panel.rows()->data(panel.rows()->index(0), GuideRowModel::TitleRole).toString(),
                 u"Programação não encontrada"_s);

        // The same channel previewed again asks again (the cache decides whether the answer is fresh).
        panel.setChannelName(u"Um"_s);
        panel.setStreamId(u"1"_s);
        QTRY_VERIFY(panel.hasData());
        // The list keeps order and repeats, so it shows that the same id was asked for twice.
        QCOMPARE(asked, (QStringList{u"1"_s, u"1"_s}));
        QCOMPARE(panel.rows()->data(panel.rows()->index(0), GuideRowModel::TitleRole).toString(), u"Programa 1"_s);
    }
};

// A core application without a GUI is enough: it provides the event loop that the timers and the
// QTRY macros need.
QTEST_GUILESS_MAIN(TestLiveTvModels)
#include "tst_live_tv_models.moc"
