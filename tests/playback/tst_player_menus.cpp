/*
 * Runs PlayerMenus against a scripted player and a real overlay to check that a chosen row reaches
 * the player. show() opens a menu and holds the overlay's controls, choose() applies the row,
 * closes the menu and lets the hide timer run again. setTracks() refreshes the menu that is open
 * at that moment.
 */
#include "FakeMediaPlayer.h"

#include "player/PlayerMenus.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Kind = PlayerMenuModel::Kind;

// The player page's menus on their own: a scripted player, no controller.
class TestPlayerMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choicesGoToThePlayer()
    {
        FakeMediaPlayer player;
        PlayerOverlay overlay;
        PlayerMenus menus(&overlay);
        menus.setPlayer(&player);
        PlayerTrackLists tracks;
        tracks.audio << PlayerTrack(u"1"_s, {}, u"por"_s) << PlayerTrack(u"2"_s, {}, u"eng"_s);
        tracks.subtitle << PlayerTrack(u"3"_s, u"Português"_s, u"por"_s);
        QSignalSpy opened(&menus, &PlayerMenus::openMenuChanged);
        QSignalSpy rate(&menus, &PlayerMenus::rateChanged);

        overlay.restartHideTimer();
        menus.show(Kind::Audio);
        QVERIFY(menus.isOpen());
        QVERIFY(!overlay.hideTimerActive()); // the controls stay while a menu is open
        QVERIFY(menus.model()->unavailable());
        menus.setTracks(tracks, tracks.audio.at(0), PlayerTrack::noTrack()); // the open menu follows
        QCOMPARE(menus.model()->rowCount(), 2);
        menus.choose(5); // no such entry: the menu stays
        QCOMPARE(menus.openMenu(), Kind::Audio);
        menus.choose(1);
        QCOMPARE(player.audioTrack().id, u"2"_s);
        QVERIFY(!menus.isOpen());
        QVERIFY(overlay.hideTimerActive());

        menus.show(Kind::Speed);
        menus.choose(3);
        QCOMPARE(menus.rate(), 1.25);
        QCOMPARE(player.currentState().rate, 1.25);
        QCOMPARE(menus.speedButtonLabel(), u"1.25×"_s);
        menus.show(Kind::Speed);
        menus.choose(3); // the same speed again
        // One signal for two choices: picking the speed already in use closes the menu but does
        // not report a change.
        QCOMPARE(rate.count(), 1);
        menus.show(Kind::Subtitles);
        menus.close();
        // Four menus were opened and each was closed once, three by choose() and one by close().
        // The refused choose(5) adds nothing.
        QCOMPARE(opened.count(), 8);
        menus.choose(0); // nothing open: nothing chosen
        // The player still has its initial subtitle track.
        QCOMPARE(player.subtitleTrack().id, PlayerTrack().id);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestPlayerMenus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_menus.moc"
