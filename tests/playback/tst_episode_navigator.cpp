/*
 * Checks the navigator that turns a flat episode list into season chips and the cards of the
 * season shown. The tests call setEpisodes first, then show a season directly with showSeason or
 * ask for one with chooseSeason, which waits for a warm-up coroutine before the cards change. The
 * last test controls that wait through a gate object, so it can make a second choice while the
 * first is still pending. The same four-episode series serves all the tests.
 */
#include "parts/EpisodeNavigator.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

Episode episode(const QString &id, int season, int number, std::optional<QString> still = std::nullopt)
{
    Episode e;
    e.id = id;
    e.title = u"Episódio %1"_s.arg(number);
    e.season = season;
    e.episodeNumber = number;
    e.still = std::move(still);
    return e;
}

// Season 1: 11 (a still), 12 (a placeholder); season 2: 21 (a still); season 3: 31.
QList<Episode> series()
{
    // The text "null" is a still that counts as a placeholder, while 31 has no still set; both
    // must be missing from the lists of stills to fetch.
    return {episode(u"11"_s, 1, 1, u"http://stills/11.jpg"_s), episode(u"12"_s, 1, 2, u"null"_s),
            episode(u"21"_s, 2, 1, u"http://stills/21.jpg"_s), episode(u"31"_s, 3, 1)};
}

/// Holds every warm-up until it is opened.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // One emission resumes every coroutine waiting on it at that moment, so several pending
    // warm-ups finish together.
    void opened();
};

} // namespace

// The seasons and episode cards shared by the series page and the player's episode panel.
class TestEpisodeNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seasonsCardsAndProgress()
    {
        EpisodeNavigator navigator;
        QAbstractItemModelTester chips(navigator.seasons(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester cards(navigator.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&navigator, &EpisodeNavigator::railResetRequested);
        navigator.setEpisodes(series());
        navigator.showSeason(1);
        QCOMPARE(navigator.seasons()->chips(), (QList<SeasonChip>{{1, true}, {2, false}, {3, false}}));
        QCOMPARE(navigator.cards()->rowCount(), 2);
        QCOMPARE(reset.count(), 1);

        // The entry is found by its key in the map, built with episodeKey; 300 of 1200 gives the
        // 0.25 checked below. The second argument of setProgress names the episode that is
        // playing.
        ProgressMap progress;
        ProgressEntry entry;
        entry.position = 300;
        entry.duration = 1200;
        progress.insert(ProgressStore::episodeKey(u"12"_s), entry);
        navigator.setProgress(progress, u"12"_s);
        QVERIFY(!navigator.cards()->cards().at(0).playing);
        QVERIFY(navigator.cards()->cards().at(1).playing);
        QCOMPARE(navigator.cards()->cards().at(1).progress, 0.25);

        navigator.showSeason(1); // the same season: the rail stays where it is
        QCOMPARE(reset.count(), 1);
        // Another season replaces the cards and asks for the rail to go back to its start, which
        // makes the second reset.
        navigator.showSeason(2);
        QCOMPARE(navigator.cards()->cards().constFirst().id, u"21"_s);
        QCOMPARE(reset.count(), 2);
    }

    // The neighbours of an episode run across seasons, in the series' order.
    void episodeLookups_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("found"); ///< empty: none
        QTest::addRow("itself") << u"12"_s << 0 << u"12"_s;
        QTest::addRow("last of season 1 leads to season 2") << u"12"_s << 1 << u"21"_s;
        QTest::addRow("previous") << u"21"_s << -1 << u"12"_s;
        QTest::addRow("before the first") << u"11"_s << -1 << QString();
        QTest::addRow("after the last") << u"31"_s << 1 << QString();
        QTest::addRow("unknown") << u"99"_s << 0 << QString();
        QTest::addRow("no id") << QString() << 1 << QString();
    }
    void episodeLookups()
    {
        QFETCH(QString, id);
        QFETCH(int, step);
        QFETCH(QString, found);
        EpisodeNavigator navigator;
        navigator.setEpisodes(series());
        // Step 0 looks up the episode itself and 1 or -1 its neighbour. From 12, the last of
        // season 1, a step of 1 gives 21; stepping off either end, or starting from an unknown or
        // empty id, gives no episode.
        const std::optional<Episode> episode = navigator.episodeAt(id, step);
        QCOMPARE(episode ? episode->id : QString(), found);
    }

    void episodeOfACard()
    {
        EpisodeNavigator navigator;
        navigator.setEpisodes(series());
        navigator.showSeason(2);
        // Rows count within the season shown: season 2 has one card, so row 0 is 21, while 1 and
        // -1 are out of range and give nothing.
        QCOMPARE(navigator.episodeOfCard(0)->id, u"21"_s);
        QVERIFY(!navigator.episodeOfCard(1));
        QVERIFY(!navigator.episodeOfCard(-1));
    }

    void stillsAtOneWidth()
    {
        EpisodeNavigator navigator;
        navigator.setEpisodes(series());
        // Flattens the requests to their addresses. A request with another decode width adds an
        // extra "width N" element, so one list comparison checks both the address and the width.
        const auto urls = [](const QList<CoverRequest> &stills) {
            QStringList list;
            for (const CoverRequest &still : stills) {
                list << still.url;
                if (still.decodeWidth != EpisodeNavigator::StillDecodeWidth)
                    list << u"width %1"_s.arg(still.decodeWidth);
            }
            return list;
        };
        QCOMPARE(urls(navigator.stillsOf(1)), QStringList{u"http://stills/11.jpg"_s}); // no placeholder
        QCOMPARE(urls(navigator.stillsOf(3)), QStringList());
        // The stills of the other seasons: 21 from season 2, and nothing from season 3, whose
        // episode has none.
        QCOMPARE(urls(navigator.stillsBesides(1)), QStringList{u"http://stills/21.jpg"_s});
    }

    // A chip is marked at once; its cards show once their stills are fetched, unless a later choice
    // overtook it.
    void laterChoiceOvertakes()
    {
        // The gate and the record of calls are declared before the navigator and so outlive it;
        // the warm-up below refers to both.
        Gate gate;
        QList<QStringList> asked;
        EpisodeNavigator navigator;
        navigator.setSeasonWarmUp(700ms);
        // Records the time limit in milliseconds followed by the addresses, then suspends.
        // Recording before the wait lets the test see what was asked while nothing has been
        // delivered yet.
        navigator.setWarmUp([&](QList<CoverRequest> stills, std::chrono::milliseconds limit,
                                QPointer<QObject>) -> QCoro::Task<void> {
            QStringList urls{QString::number(limit.count())};
            for (const CoverRequest &still : stills)
                urls << still.url;
            asked << urls;
            co_await qCoro(&gate, &Gate::opened);
        });
        navigator.setEpisodes(series());
        navigator.showSeason(1);
        QSignalSpy reset(&navigator, &EpisodeNavigator::railResetRequested);

        navigator.chooseSeason(1); // shown already: nothing to fetch
        QVERIFY(asked.isEmpty());
        // From here until the gate opens, the chip and chosenSeason already say 2, while season,
        // and with it the cards, still say 1.
        navigator.chooseSeason(2);
        QCOMPARE(navigator.pendingSeason(), 2);
        QCOMPARE(navigator.chosenSeason(), 2);
        QCOMPARE(navigator.season(), 1);
        QVERIFY(navigator.seasons()->chips().at(1).chosen);
        navigator.chooseSeason(3);
        // Both choices called the warm-up with the 700 ms limit. Season 3 has no stills, so its
        // call carries the limit alone, yet it waits like the other.
        QCOMPARE(asked, (QList<QStringList>{{u"700"_s, u"http://stills/21.jpg"_s}, {u"700"_s}}));

        // Both warm-ups resume now, but the one for season 2 was overtaken: the navigator must end
        // on 3, with nothing pending.
        Q_EMIT gate.opened();
        QTRY_COMPARE(navigator.season(), 3);
        QCOMPARE(navigator.pendingSeason(), 0);
        QCOMPARE(navigator.cards()->cards().constFirst().id, u"31"_s);
        QCOMPARE(navigator.seasons()->chips(), (QList<SeasonChip>{{1, false}, {2, false}, {3, true}}));
        QVERIFY(reset.count() >= 1);
    }
};

// The application object is made before the test and outlives it, since the awaits and the QTRY
// checks need its event loop.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestEpisodeNavigator test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_episode_navigator.moc"
