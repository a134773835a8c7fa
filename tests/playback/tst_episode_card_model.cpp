/*
 * Checks how a series' episodes become the cards of one season, and how the card model reports
 * changes to its views. The first test calls the static cardsOf with hand-made episodes and
 * progress entries; the others fill a model through setCards and watch its roles and signals. A
 * model tester is attached there, so an inconsistent row change or index also fails the test.
 */
#include "parts/EpisodeCardModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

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

// The key comes from ProgressStore::episodeKey, as it must match the one cardsOf looks up; a bare
// episode id in its place would look like an episode with no entry.
ProgressEntry progressEntry(const QString &episodeId, qint64 position, qint64 duration)
{
    ProgressEntry entry;
    entry.key = ProgressStore::episodeKey(episodeId);
    entry.position = position;
    entry.duration = duration;
    return entry;
}

// The default progress of -1 is the value for "no bar", distinct from 0, which is an entry with
// nothing measurable watched.
EpisodeCard card(const QString &id, double progress = -1)
{
    EpisodeCard c;
    c.id = id;
    c.number = u"E01"_s;
    c.progress = progress;
    return c;
}

} // namespace

// The episode panel's cards: which episodes a season shows and how, and the model's updates.
class TestEpisodeCardModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardsOfASeason()
    {
        // The ids and the episode numbers differ on purpose: id 13 is episode 10, so its label
        // "E10" can only come from the number, and it needs no zero in front as "E01" does.
        const QList<Episode> episodes{
            episode(u"11"_s, 1, 1, u"http://img/11.jpg"_s), episode(u"12"_s, 1, 2, u"http://img/none"_s),
            episode(u"13"_s, 1, 10), episode(u"14"_s, 1, 11), episode(u"21"_s, 2, 1)};
        ProgressMap progress;
        // Worked values: 70 / 1000 gives 0.07, a duration of 0 gives 0 instead of a division, and
        // 900 / 600 = 1.5 is cut to 1. Episode 14 gets no entry, and the entry of 21 belongs to
        // the other season.
        for (const ProgressEntry &entry : {progressEntry(u"11"_s, 70, 1000), progressEntry(u"12"_s, 30, 0),
                                           progressEntry(u"13"_s, 900, 600), progressEntry(u"21"_s, 10, 100)})
            progress.insert(entry.key, entry);

        const QList<EpisodeCard> cards = EpisodeCardModel::cardsOf(episodes, 1, u"12"_s, progress);
        QCOMPARE(cards.size(), 4); // season 2 left out
        QCOMPARE(cards.at(0).number, u"E01"_s);
        QCOMPARE(cards.at(2).number, u"E10"_s);
        QCOMPARE(cards.at(0).title, u"Episódio 1"_s);
        QCOMPARE(cards.at(0).still, u"http://img/11.jpg"_s);
        QCOMPARE(cards.at(1).still, QString()); // a placeholder draws the series cover
        QVERIFY(!cards.at(0).playing);
        QVERIFY(cards.at(1).playing);
        QCOMPARE(cards.at(0).progress, 0.07);
        QCOMPARE(cards.at(1).progress, 0.0);  // duration below 1 s
        QCOMPARE(cards.at(2).progress, 1.0);  // clamped
        QCOMPARE(cards.at(3).progress, -1.0); // no entry: no bar

        // A season without episodes gives an empty list, and an empty current id marks no card as
        // playing.
        QVERIFY(EpisodeCardModel::cardsOf(episodes, 3, u"12"_s, progress).isEmpty());
        const QList<EpisodeCard> nonePlaying = EpisodeCardModel::cardsOf(episodes, 1, QString(), progress);
        QVERIFY(std::none_of(nonePlaying.cbegin(), nonePlaying.cend(), [](const EpisodeCard &c) { return c.playing; }));
    }

    void rolesReachQml()
    {
        EpisodeCardModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        EpisodeCard shown = card(u"11"_s, 0.5);
        shown.title = u"Piloto"_s;
        shown.still = u"http://img/11.jpg"_s;
        shown.duration = u"00:42:00"_s;
        shown.playing = true;
        model.setCards({shown});

        const QHash<int, QByteArray> names = model.roleNames();
        const QModelIndex first = model.index(0);
        // Finds the role number by its name, as QML does. A name the model lacks gives 0, which is
        // Qt::DisplayRole, and the last check shows that this role holds nothing, so a missing
        // role cannot pass.
        const auto valueOf = [&](const QByteArray &name) { return model.data(first, names.key(name)); };
        QCOMPARE(valueOf("episodeId").toString(), u"11"_s);
        QCOMPARE(valueOf("number").toString(), u"E01"_s);
        QCOMPARE(valueOf("title").toString(), u"Piloto"_s);
        QCOMPARE(valueOf("still").toString(), u"http://img/11.jpg"_s);
        QCOMPARE(valueOf("duration").toString(), u"00:42:00"_s);
        QCOMPARE(valueOf("playing").toBool(), true);
        QCOMPARE(valueOf("progress").toDouble(), 0.5);
        QVERIFY(!model.data(first, Qt::DisplayRole).isValid());
    }

    // New progress on the same episodes changes only those rows (a scrolled rail stays where it is);
    // other episodes replace the rows.
    void updatesInPlaceOrResets()
    {
        EpisodeCardModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCards({card(u"11"_s), card(u"12"_s), card(u"13"_s)});
        // The spies start after the first fill, so its signals are not counted below.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        // Same ids in the same order, and only the second card's progress differs: one dataChanged
        // for row 1 and no reset.
        model.setCards({card(u"11"_s), card(u"12"_s, 0.4), card(u"13"_s)});
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.cards().at(1).progress, 0.4);

        model.setCards({card(u"11"_s), card(u"12"_s, 0.4), card(u"13"_s)});
        QCOMPARE(changes.count(), 1); // nothing new

        model.setCards({card(u"21"_s), card(u"22"_s)});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.property("count").toInt(), 2);
        model.setCards({});
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEpisodeCardModel)
#include "tst_episode_card_model.moc"
