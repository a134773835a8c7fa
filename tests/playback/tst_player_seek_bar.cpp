/*
 * Tests the seek bar without a window or a stream: duration and position are fed in by hand in
 * seconds, and the fake player records each seek in milliseconds. The bar is given plain pointers
 * to the overlay and the player, so both are declared before it and outlive it.
 */
#include "FakeMediaPlayer.h"

#include "player/PlayerSeekBar.h"
#include "settings/SkipIntroSetting.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The player page's seek bar on its own: a scripted player, no controller.
class TestPlayerSeekBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The setting is shared by the whole process and skipIntroOffer changes it, so each test
    // starts again from 30.
    void init() { SkipIntroSetting::instance().apply(30); }

    void dragAndSeek()
    {
        FakeMediaPlayer player;
        PlayerOverlay overlay;
        PlayerSeekBar bar(&overlay);
        bar.setPlayer(&player);
        QVERIFY(!bar.showTimeLine());
        QCOMPARE(bar.sliderValue(), 0.0); // no duration yet
        bar.setDuration(600);
        bar.setPosition(30);
        QVERIFY(bar.showTimeLine());
        // 30 of 600 seconds is 0.05.
        QCOMPARE(bar.sliderValue(), 0.05);
        QCOMPARE(bar.durationText(), u"10:00"_s);

        QSignalSpy position(&bar, &PlayerSeekBar::positionChanged);
        QSignalSpy duration(&bar, &PlayerSeekBar::durationChanged);
        bar.dragTo(-3);
        // A fraction below 0 is held at the start.
        QCOMPARE(bar.sliderValue(), 0.0);
        bar.dragTo(0.5);
        QVERIFY(bar.dragging());
        QCOMPARE(bar.positionText(), u"05:00"_s); // the time under the knob
        QVERIFY(player.seeks.isEmpty());          // nothing moves until the knob is let go
        bar.endDrag();
        bar.endDrag(); // no drag on
        QVERIFY(!bar.dragging());
        bar.seekToFraction(0.25);
        bar.seekBy(-40); // not below the start
        // Half of 600 s, then a quarter. The last counts from the position still set, 30, so 30 -
        // 40 is held at 0. The second endDrag() adds no seek.
        QCOMPARE(player.seeks, (QList<qint64>{300'000, 150'000, 0}));
        QCOMPARE(position.count(), 3);
        QCOMPARE(duration.count(), 0); // the time line's own group
    }

    void skipIntroOffer()
    {
        FakeMediaPlayer player;
        PlayerOverlay overlay;
        PlayerSeekBar bar(&overlay);
        bar.setPlayer(&player);
        QSignalSpy offers(&bar, &PlayerSeekBar::skipIntroOfferedChanged);
        bar.setDuration(1000);
        // The offer begins at 15 seconds, so 14.9 is just too early.
        bar.setPosition(14.9);
        QVERIFY(!bar.skipIntroOffered());
        bar.setPosition(15);
        bar.setPosition(16);
        QVERIFY(bar.skipIntroOffered());
        QCOMPARE(offers.count(), 1); // only when the offer flips

        // Either flag alone is enough to withdraw the offer.
        bar.setSkipIntroBlocked(true, false);
        QVERIFY(!bar.skipIntroOffered());
        bar.setSkipIntroBlocked(false, true);
        QVERIFY(!bar.skipIntroOffered());
        bar.setSkipIntroBlocked(false, false);
        bar.setLive(true);
        QVERIFY(!bar.skipIntroOffered());
        bar.setLive(false);
        SkipIntroSetting::instance().apply(0);
        QVERIFY(!bar.skipIntroOffered());
        SkipIntroSetting::instance().apply(45);
        QVERIFY(bar.skipIntroOffered());

        bar.skipIntro();
        // The position 16 plus the length 45 gives 61 seconds.
        QCOMPARE(player.seeks, QList<qint64>{61'000});
        QVERIFY(!bar.skipIntroOffered()); // once per page
        bar.setPosition(20);
        QVERIFY(!bar.skipIntroOffered());
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestPlayerSeekBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_seek_bar.moc"
