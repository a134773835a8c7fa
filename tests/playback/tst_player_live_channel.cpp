/*
 * Drives PlayerLiveChannel with a fake media player and a fake channel list, and counts the
 * signals that come out. In each test a request is set first; where a player is needed it is
 * attached next, with a flag telling whether it is the list's own. From there, quality choices,
 * channel steps, list failures and reconnecting states are provoked by hand.
 */
#include "FakeMediaPlayer.h"

#include "player/PlayerLiveChannel.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

CatalogItem channel(const QString &id, const QString &name)
{
    return CatalogItem(CatalogKind::canais, id, name, std::nullopt);
}

// The id goes into both the address and the channel, so a test can tell from channelId() which
// request it received.
PlayerRequest liveRequest(const QString &id)
{
    PlayerRequest request;
    request.isLive = true;
    request.url = u"http://127.0.0.1:1/live/demo/demo/%1.ts"_s.arg(id);
    request.channel = channel(id, u"Canal %1"_s.arg(id));
    return request;
}

/// A list of channels 2000, 2001, …: steps wrap round; it can say the channel failed and retry it.
class FakeSwitcher : public ChannelSwitcher
{
public:
    int row = 0;
    int count = 3;
    bool failed = false;
    int retries = 0;

    bool canSwitch(int delta) const override { return delta != 0 && count > 1; }
    std::optional<PlayerRequest> switchChannel(int delta) override
    {
        // In C++ the remainder keeps the sign of the dividend, so count is added before the second
        // remainder: row 0 with delta -1 and count 3 gives -1, then 2.
        row = ((row + delta) % count + count) % count;
        PlayerRequest request = liveRequest(QString::number(2000 + row));
        // The first variant is the request's own channel, so the selection can follow each step;
        // the second only makes it a choice of two.
        request.qualityVariants = {{request.channel, u"HD"_s, 2}, {channel(u"9"_s, u"FHD"_s), u"FHD"_s, 3}};
        // The callback does nothing but has to be set: without one, no qualities are offered.
        request.onQualityChosen = [](const QualityVariant &) {};
        return request;
    }
    bool channelFailed() const override { return failed; }
    bool retryChannel() override
    {
        // Only counts the call; the failed flag is left for the test to change.
        ++retries;
        return true;
    }
};

} // namespace

// The live part of the player page on its own: qualities, zapping through the list's shared player,
// the list's failure, and the reconnecting badge.
class TestPlayerLiveChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qualityChoice()
    {
        PlayerRequest request = liveRequest(u"1001"_s);
        // The request's own channel, 1001, comes second, so its selection shows that the id
        // decides and not the order.
        request.qualityVariants = {{channel(u"1002"_s, u"Globo FHD"_s), u"FHD"_s, 3},
                                   {channel(u"1001"_s, u"Globo HD"_s), u"HD"_s, 2}};
        QStringList chosen;
        request.onQualityChosen = [&chosen](const QualityVariant &variant) { chosen << variant.item.id(); };
        PlayerLiveChannel live;
        QSignalSpy selected(&live, &PlayerLiveChannel::selectedVariantIdChanged);
        live.setChannel(request);
        QCOMPARE(live.selectedVariantId(), u"1001"_s);
        QCOMPARE(live.qualityOptions()->rowCount(), 2);
        live.chooseVariant(u"1002"_s);
        live.chooseVariant(u"999"_s); // not one of the choices
        QCOMPARE(live.selectedVariantId(), u"1002"_s);
        QCOMPARE(chosen, QStringList{u"1002"_s});
        // One change comes from setChannel and one from choosing 1002; the unknown id adds none
        // and does not reach the callback either.
        QCOMPARE(selected.count(), 2);

        request.onQualityChosen = nullptr; // nothing takes the choice: none shown
        live.setChannel(request);
        QCOMPARE(live.qualityOptions()->rowCount(), 0);
    }

    // Zapping goes through the list only when the page shows the list's own player, and stops
    // once the page is leaving.
    void zappingOnTheListsPlayer_data()
    {
        QTest::addColumn<bool>("withSwitcher");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<bool>("leaving");
        QTest::addColumn<bool>("zaps");
        QTest::addRow("the list's player") << true << true << false << true;
        QTest::addRow("a player of its own") << true << false << false << false;
        QTest::addRow("no list") << false << true << false << false;
        QTest::addRow("leaving") << true << true << true << false;
    }
    void zappingOnTheListsPlayer()
    {
        QFETCH(bool, withSwitcher);
        QFETCH(bool, handedOver);
        QFETCH(bool, leaving);
        QFETCH(bool, zaps);
        FakeMediaPlayer player;
        FakeSwitcher switcher;
        PlayerRequest request = liveRequest(u"2000"_s);
        if (withSwitcher)
            request.channelSwitcher = &switcher;
        PlayerLiveChannel live;
        live.setChannel(request);
        live.attach(&player, handedOver);
        if (leaving)
            live.setLeaving();
        QSignalSpy switched(&live, &PlayerLiveChannel::switched);
        QCOMPARE(live.canSwitch(-1), zaps);
        // Called even when canSwitch said no, to show that switchChannel itself refuses.
        live.switchChannel(-1);
        QCOMPARE(switched.count(), zaps ? 1 : 0);
        if (!zaps)
            return;
        // One step back from row 0 wraps to row 2, which is channel 2002.
        QCOMPARE(switcher.row, 2);
        QCOMPARE(switched.constFirst().constFirst().value<PlayerRequest>().channelId(), u"2002"_s);
        QCOMPARE(live.selectedVariantId(), u"2002"_s); // the new channel's qualities
        QCOMPARE(live.qualityOptions()->rowCount(), 2);
        // A step of 0 goes nowhere, so the count stays at 1.
        live.switchChannel(0);
        QCOMPARE(switched.count(), 1);

        QSignalSpy availability(&live, &PlayerLiveChannel::availabilityChanged);
        // The list's own availability signal must be passed on, since the page listens to the live
        // channel object.
        Q_EMIT switcher.availabilityChanged();
        QCOMPARE(availability.count(), 1);
    }

    void listFailureAndItsRetry()
    {
        FakeMediaPlayer player;
        FakeSwitcher switcher;
        switcher.failed = true; // the preview gave up on it before the page opened
        PlayerRequest request = liveRequest(u"2000"_s);
        request.channelSwitcher = &switcher;
        PlayerLiveChannel live;
        live.setChannel(request);
        QSignalSpy failed(&live, &PlayerLiveChannel::failed);
        live.attach(&player, true);
        // The failure predates the attach and no signal follows it, so attach has to read the
        // current flag itself.
        QCOMPARE(failed.count(), 1);
        QVERIFY(live.retryThroughList());
        QCOMPARE(switcher.retries, 1);
        switcher.failed = false;
        // The signal carries no value; channelFailed() now says false, so this change is not
        // reported as a failure.
        Q_EMIT switcher.channelFailedChanged();
        QCOMPARE(failed.count(), 1);
        switcher.failed = true;
        Q_EMIT switcher.channelFailedChanged();
        QCOMPARE(failed.count(), 2);

        live.detach(); // the page goes: the list's failures are no longer its own
        // The flag is still true here, so a connection that survived detach would raise the count
        // to 3.
        Q_EMIT switcher.channelFailedChanged();
        QCOMPARE(failed.count(), 2);

        PlayerLiveChannel own;
        own.setChannel(request);
        // The request still carries the switcher; only the false flag, a player not handed over,
        // makes the retry refuse.
        own.attach(&player, false);
        QVERIFY(!own.retryThroughList()); // the page reopens its own stream
    }

    void errorHidesTheReconnectingBadge()
    {
        FakeMediaPlayer player;
        PlayerLiveChannel live;
        live.setChannel(liveRequest(u"1003"_s));
        live.attach(&player, false);
        // Looked up by player, so the timing set here applies to the reconnector whose state the
        // badge follows.
        LiveReconnector *reconnector = LiveReconnector::of(&player);
        // The 10 second delay is far longer than the test runs, so it stays in the waiting state
        // during the checks.
        reconnector->setTiming({.firstDelay = 10s, .maxDelay = 10s, .giveUp = 60s, .stall = 60s});
        reconnector->watch(liveRequest(u"1003"_s).url);
        // Playback and progress are reported before the error, so it hits a stream that was
        // already running.
        player.reportPlayingSmoothly(1, 0);
        player.reportPosition(2);
        QSignalSpy reconnecting(&live, &PlayerLiveChannel::reconnectingChanged);
        // Must be announced before the error is reported; QTest also fails the test if the message
        // never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^live stream dropped"_s));
        player.reportError(u"tcp: Connection reset by peer"_s);
        QVERIFY(live.handlesErrors());
        QVERIFY(live.reconnecting());
        QCOMPARE(reconnecting.count(), 1);
        live.setErrorShown(true);
        QVERIFY(!live.reconnecting());
        QCOMPARE(reconnecting.count(), 2);
        // Showing the error only hid the badge; the reconnecting state underneath went on, so it
        // returns.
        live.setErrorShown(false);
        QVERIFY(live.reconnecting());
    }
};

int main(int argc, char **argv)
{
    // Created before the test object, and so destroyed after it.
    QGuiApplication app(argc, argv);
    TestPlayerLiveChannel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_live_channel.moc"
