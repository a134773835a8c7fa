#include "FakeMediaPlayer.h"

#include "player/PlayerOverlay.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The player page's overlay on its own: a scripted page and player, no controller.
class TestPlayerOverlay : public QObject
{
    Q_OBJECT

    /// What the page answers and what it was asked to do.
    struct FakePage
    {
        bool mayHide = false;
        bool somethingOpen = false;
        bool clickToggles = true;
        int toggles = 0;
        int undos = 0;
        int fullScreenActions = 0;
    };

    static PlayerOverlay::Page pageOf(FakePage &page)
    {
        PlayerOverlay::Page hooks;
        hooks.controlsMayHide = [&page] { return page.mayHide; };
        hooks.closeWhatIsOpen = [&page] { return std::exchange(page.somethingOpen, false); };
        hooks.clickTogglesPlayback = [&page] { return page.clickToggles; };
        hooks.togglePlayPause = [&page] { ++page.toggles; };
        hooks.undoPlayPause = [&page] { ++page.undos; };
        hooks.fullScreenAction = [&page] { ++page.fullScreenActions; };
        return hooks;
    }

private Q_SLOTS:
    void volumeMuteAndTheLabel()
    {
        FakeMediaPlayer player;
        PlayerOverlay overlay;
        overlay.setPlayer(&player);
        overlay.setTimerIntervals(4500ms, 0ms);
        QSignalSpy label(&overlay, &PlayerOverlay::labelChanged);
        QSignalSpy controls(&overlay, &PlayerOverlay::controlsChanged);
        QVERIFY(!overlay.labelVisible());

        overlay.setVolumeLevel(130.4); // clamped
        overlay.wheel(-120);
        overlay.wheel(0); // zero counts as down
        overlay.stepVolume(-20);
        QCOMPARE(overlay.volume(), 0);
        overlay.setVolumeLevel(42.6);
        QCOMPARE(overlay.labelText(), u"Volume 43%"_s);
        QVERIFY(overlay.labelVisible());
        overlay.toggleMute();
        QVERIFY(overlay.muted());
        QCOMPARE(overlay.labelText(), u"Sem som"_s);
        overlay.stepVolume(1); // a change while muted unmutes
        QVERIFY(!overlay.muted());
        QCOMPARE(player.volumes, (QList<double>{100, 95, 90, 0, 43, 0, 48}));

        // A passing word takes the label place, and the volume comes back with the next change.
        overlay.showLabel(u"Esticar"_s);
        QCOMPARE(overlay.labelText(), u"Esticar"_s);
        overlay.toggleMute();
        QCOMPARE(overlay.labelText(), u"Sem som"_s);
        QCOMPARE(label.count(), 9);
        QCOMPARE(controls.count(), 0); // the bars do not redraw for the label
        QTRY_VERIFY(!overlay.labelVisible());
    }

    void controlsHideOnlyWhenThePageAllows()
    {
        FakePage page;
        PlayerOverlay overlay;
        overlay.setPage(pageOf(page));
        overlay.setTimerIntervals(0ms, 1200ms);
        overlay.restartHideTimer();
        QTRY_VERIFY(!overlay.hideTimerActive());
        QVERIFY(overlay.controlsVisible()); // the page said no

        page.mayHide = true;
        overlay.pointerMoved();
        QTRY_VERIFY(!overlay.controlsVisible());
        overlay.showControls();
        QVERIFY(overlay.controlsVisible());
        overlay.holdControls();
        QVERIFY(!overlay.hideTimerActive());
        overlay.restartHideTimer();
        overlay.stop(); // the page goes: nothing fires any more
        QVERIFY(!overlay.hideTimerActive());
    }

    // A click closes what is open first, else plays or pauses (a live channel only shows its
    // controls); the double click it starts takes the play/pause back and acts on full screen.
    void clicksAndDoubleClicks_data()
    {
        QTest::addColumn<bool>("somethingOpen");
        QTest::addColumn<bool>("clickToggles");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<int>("undos");
        QTest::addRow("movie") << false << true << 1 << 1;
        QTest::addRow("a menu or the panel open") << true << true << 0 << 0;
        QTest::addRow("live channel") << false << false << 0 << 0;
    }
    void clicksAndDoubleClicks()
    {
        QFETCH(bool, somethingOpen);
        QFETCH(bool, clickToggles);
        QFETCH(int, toggles);
        QFETCH(int, undos);
        FakePage page{.somethingOpen = somethingOpen, .clickToggles = clickToggles};
        PlayerOverlay overlay;
        overlay.setPage(pageOf(page));
        overlay.pictureClicked();
        QCOMPARE(page.toggles, toggles);
        overlay.pictureDoubleClicked();
        QCOMPARE(page.undos, undos);
        QCOMPARE(page.fullScreenActions, 1);
        overlay.pictureDoubleClicked(); // without a click before it: nothing to take back
        QCOMPARE(page.undos, undos);
        QCOMPARE(page.fullScreenActions, 2);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestPlayerOverlay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_overlay.moc"
