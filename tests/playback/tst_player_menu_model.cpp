/*
 * Checks the list model behind the player's subtitle, audio and speed menus, with no player or
 * window involved. Tests hand the model a kind and a Source snapshot through update(), then read
 * back rows, marks, title and the unavailable flag. The data-driven test looks at what one
 * update() makes of a fresh model, while updates() keeps one model across several calls to tell a
 * rebuilt list from a moved mark. The helpers in the anonymous namespace supply common tracks and
 * flatten the model into plain lists for QCOMPARE.
 */
#include "player/PlayerMenuModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

using Kind = PlayerMenuModel::Kind;

// Makes Source a Qt meta type so that it can be a test data column. The macro specialises a Qt
// template, so it has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(PlayerMenuModel::Source)

namespace {

// Audio 1 (Português · por), 2 (English); subtitles 3 (Português · por), 4 (eng).
PlayerMenuModel::Source withTracks()
{
    PlayerMenuModel::Source source;
    source.tracks.audio << PlayerTrack(u"1"_s, u"Português"_s, u"por"_s) << PlayerTrack(u"2"_s, u"English"_s, {});
    source.tracks.subtitle << PlayerTrack(u"3"_s, u"Português"_s, u"por"_s) << PlayerTrack(u"4"_s, {}, u"eng"_s);
    // Index 2 is the first track appended above: two pseudo tracks stand at the front of each
    // list, so "1" is at(2) and "2" is at(3). The subtitle list is indexed the same way.
    source.audioTrack = source.tracks.audio.at(2);
    source.subtitleTrack = PlayerTrack::noTrack();
    return source;
}

QStringList labels(const PlayerMenuModel &model)
{
    QStringList out;
    for (const PlayerMenuEntry &entry : model.entries())
        out << entry.label;
    return out;
}

QList<int> markedRows(const PlayerMenuModel &model)
{
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The role is looked up by its name, as a view would do it. QHash::key() gives 0, the
        // display role, for a name that is not there, so renaming "marked" changes what is read
        // here instead of failing to build.
        if (model.data(model.index(row), model.roleNames().key("marked")).toBool())
            rows << row;
    }
    return rows;
}

} // namespace

// The subtitle, audio and speed menus of the player.
class TestPlayerMenuModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menus_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<PlayerMenuModel::Source>("source");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<bool>("unavailable");

        const PlayerMenuModel::Source tracks = withTracks();
        // The off entry takes row 0, so track 3 is row 1 and track 4 is row 2. Track 4 has no
        // title and shows its language alone.
        const QStringList subtitleLabels{u"Desligadas"_s, u"Português · por"_s, u"eng"_s};
        QTest::addRow("subtitles off") << Kind::Subtitles << tracks << subtitleLabels << QList<int>{0} << false;
        PlayerMenuModel::Source chosen = tracks;
        chosen.subtitleTrack = tracks.tracks.subtitle.at(3);
        QTest::addRow("subtitle chosen") << Kind::Subtitles << chosen << subtitleLabels << QList<int>{2} << false;
        PlayerMenuModel::Source automatic = tracks;
        automatic.subtitleTrack = PlayerTrack::autoTrack();
        // The automatic choice has no row of its own and marks "Desligadas".
        QTest::addRow("subtitles auto") << Kind::Subtitles << automatic << subtitleLabels << QList<int>{0} << false;
        // With no real tracks the off entry is left out too: the list is empty and the menu counts
        // as unavailable.
        QTest::addRow("no subtitle tracks yet")
            << Kind::Subtitles << PlayerMenuModel::Source() << QStringList() << QList<int>{} << true;

        QTest::addRow("audio, no off entry")
            << Kind::Audio << tracks << QStringList{u"Português · por"_s, u"English"_s} << QList<int>{0} << false;
        QTest::addRow("no audio tracks yet")
            << Kind::Audio << PlayerMenuModel::Source() << QStringList() << QList<int>{} << true;

        const QStringList speeds{u"0.5×"_s, u"0.75×"_s, u"Normal"_s, u"1.25×"_s, u"1.5×"_s, u"2×"_s};
        // The speeds do not depend on tracks, so an empty Source still gives all six rows, and its
        // default rate marks "Normal".
        QTest::addRow("speed normal") << Kind::Speed << PlayerMenuModel::Source() << speeds << QList<int>{2} << false;
        PlayerMenuModel::Source faster;
        faster.rate = 1.25;
        QTest::addRow("speed 1.25") << Kind::Speed << faster << speeds << QList<int>{3} << false;
        // A closed menu is empty but not unavailable, even though the Source has tracks.
        QTest::addRow("closed") << Kind::None << tracks << QStringList() << QList<int>{} << false;
    }
    void menus()
    {
        QFETCH(Kind, kind);
        QFETCH(PlayerMenuModel::Source, source);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, marked);
        QFETCH(bool, unavailable);

        PlayerMenuModel model;
        // The tester listens to the model's signals and turns a broken model contract into a test
        // failure. It is attached before update() so that it sees the list being filled.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.update(kind, source);
        QCOMPARE(model.kind(), kind);
        // The :: is needed because QFETCH declared a local variable named labels, which hides the
        // function.
        QCOMPARE(::labels(model), labels);
        QCOMPARE(markedRows(model), marked);
        QCOMPARE(model.unavailable(), unavailable);
    }

    void entriesCarryWhatTheySelect()
    {
        PlayerMenuModel model;
        model.update(Kind::Subtitles, withTracks());
        QCOMPARE(model.title(), u"Legendas"_s);
        QCOMPARE(model.entryAt(0)->track.id, u"no"_s);
        QCOMPARE(model.entryAt(2)->track.id, u"4"_s);
        // Rows run from 0 to 2 here, so 3 is the first index past the end. Both out-of-range sides
        // must give an empty result rather than some entry.
        QVERIFY(!model.entryAt(3));
        QVERIFY(!model.entryAt(-1));
        model.update(Kind::Audio, withTracks());
        QCOMPARE(model.title(), u"Áudio"_s);
        QCOMPARE(model.entryAt(1)->track.id, u"2"_s);
        model.update(Kind::Speed, withTracks());
        QCOMPARE(model.title(), u"Velocidade"_s);
        QCOMPARE(model.entryAt(4)->speed, 1.5);
        model.update(Kind::None, withTracks());
        QCOMPARE(model.title(), QString());
    }

    // The player reporting its new choice moves the mark without rebuilding the open list; tracks
    // arriving, or another menu, rebuild it.
    void updates()
    {
        PlayerMenuModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy kinds(&model, &PlayerMenuModel::kindChanged);
        QSignalSpy unavailable(&model, &PlayerMenuModel::unavailableChanged);
        model.update(Kind::Subtitles, PlayerMenuModel::Source());
        QCOMPARE(kinds.count(), 1);
        QCOMPARE(unavailable.count(), 1);

        // These spies start after the first update(), so the counts below cover just the changes
        // made from here on.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        PlayerMenuModel::Source source = withTracks();
        model.update(Kind::Subtitles, source);
        QCOMPARE(resets.count(), 1);
        // The flag went to true with the empty Source and back to false now that tracks are there,
        // one signal each way.
        QCOMPARE(unavailable.count(), 2);
        QVERIFY(!model.unavailable());

        // Apart from the chosen track the Source is the same as before, so the labels stay valid
        // and no reset may happen; an open list would lose its state on one.
        source.subtitleTrack = source.tracks.subtitle.at(2);
        model.update(Kind::Subtitles, source);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(changes.count(), 2); // "Desligadas" and the chosen track
        QCOMPARE(markedRows(model), QList<int>{1});

        model.update(Kind::Audio, source);
        QCOMPARE(resets.count(), 2);
        QCOMPARE(kinds.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPlayerMenuModel)
#include "tst_player_menu_model.moc"
