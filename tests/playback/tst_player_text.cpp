/*
 * Checks the display texts and the skip-intro rule of PlayerText by calling its functions
 * directly, with no window and no player. The time and window tests are data-driven: Qt Test runs
 * the slot ending in _data first, then the slot of the same name once per row, so a column's name
 * and type must match its QFETCH. The conditions test instead changes one field at a time in a
 * state that is known to be offered.
 */
#include "player/PlayerText.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestPlayerText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void times_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << 0.0 << u"00:00"_s;
        QTest::addRow("65 s") << 65.0 << u"01:05"_s;
        // Seconds are cut, not rounded: rounding 59.99 would show 01:00 before the minute is
        // reached.
        QTest::addRow("fraction truncated") << 59.99 << u"00:59"_s;
        QTest::addRow("just under an hour") << 3599.0 << u"59:59"_s;
        QTest::addRow("one hour") << 3600.0 << u"1:00:00"_s;
        // 3725 is 1 × 3600 + 2 × 60 + 5. The hour is not padded, but minutes and seconds keep two
        // digits.
        QTest::addRow("3725 s") << 3725.0 << u"1:02:05"_s;
        QTest::addRow("ten hours") << 36000.0 << u"10:00:00"_s;
        QTest::addRow("negative") << -3.0 << u"00:00"_s;
    }
    void times()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(PlayerText::formatTime(seconds), text);
    }

    void speedLabels()
    {
        QStringList labels;
        for (double speed : PlayerText::speeds)
            labels << PlayerText::speedLabel(speed);
        // Labels are collected in the order of PlayerText::speeds, so this pins the order and
        // number of speeds as well as their wording.
        QCOMPARE(labels, (QStringList{u"0.5×"_s, u"0.75×"_s, u"Normal"_s, u"1.25×"_s, u"1.5×"_s, u"2×"_s}));
        QCOMPARE(PlayerText::speedNumber(2.0), u"2"_s);
        QCOMPARE(PlayerText::speedNumber(1.25), u"1.25"_s);
    }

    void skipIntroWindow_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("offered");
        QTest::addRow("0:14") << 14.9 << 3600.0 << false;
        QTest::addRow("0:15") << 15.0 << 3600.0 << true;
        // The start is inclusive at 15.0, while the end works in whole seconds: 600.5 still counts
        // as 10:00, and 601.0 is the first position refused.
        QTest::addRow("10:00 and a half") << 600.5 << 3600.0 << true;
        QTest::addRow("10:01") << 601.0 << 3600.0 << false;
        QTest::addRow("one minute long") << 30.0 << 60.0 << false;
        QTest::addRow("just over a minute") << 30.0 << 60.5 << true;
    }
    void skipIntroWindow()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, offered);
        PlayerText::SkipIntroState state{.skipSeconds = 30, .duration = duration, .position = position};
        QCOMPARE(PlayerText::skipIntroOffered(state), offered);
    }

    void skipIntroConditions()
    {
        const PlayerText::SkipIntroState base{.skipSeconds = 30, .duration = 3600, .position = 100};
        QVERIFY(PlayerText::skipIntroOffered(base));
        // Works on a copy of the accepted base, so a refusal can only come from the one field the
        // caller changed.
        auto with = [&base](auto change) {
            PlayerText::SkipIntroState s = base;
            change(s);
            return PlayerText::skipIntroOffered(s);
        };
        QVERIFY(!with([](auto &s) { s.live = true; }));
        QVERIFY(!with([](auto &s) { s.skipSeconds = 0; }));
        QVERIFY(!with([](auto &s) { s.used = true; }));
        QVERIFY(!with([](auto &s) { s.episodesOpen = true; }));
        QVERIFY(!with([](auto &s) { s.playbackError = true; }));
    }
};

QTEST_GUILESS_MAIN(TestPlayerText)
#include "tst_player_text.moc"
