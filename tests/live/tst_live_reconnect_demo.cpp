#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "VideoTestWindow.h"

#include "livetv/ChannelPreviewController.h"
#include "playback/LiveReconnector.h"
#include "playback/MediaPlayer.h"
#include "player/PlayerScreenController.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Live channels that drop while they play, on libmpv against the demo server's faults: a stream cut
// every few seconds plays on with short gaps (printed), and a channel that stays down ends in the
// failed view and the player page's error panel. The reconnector's times are shortened in proportion
// (the program's are minutes), so each case takes seconds.
class TestLiveReconnect : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    std::unique_ptr<VideoTestWindow> m_window;

    /// A preview drawing into the test window, on the demo account.
    std::unique_ptr<ChannelPreviewController> makePreview()
    {
        auto preview = std::make_unique<ChannelPreviewController>();
        preview->setCredentials(DemoControl::credentials(m_server.port()));
        preview->setPlayerFactory([this](QObject *) -> AbstractMediaPlayer * {
            MediaPlayer *player = m_window->attachNewPlayer(MediaPlayer::LogLevel::Verbose);
            if (player)
                player->setPropertyText("ao", u"null"_s);
            return player;
        });
        return preview;
    }
    static CatalogItem channel(const QString &id)
    {
        return CatalogItem(CatalogKind::canais, id, u"Canal "_s + id, std::nullopt);
    }
    bool addFault(const QJsonObject &rule) { return DemoControl::addFault(m_server.providerUrl(), rule); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_window = std::make_unique<VideoTestWindow>();
        QVERIFY(m_window->exposed());
    }
    void cleanup() { DemoControl::clearFaults(m_server.providerUrl()); }
    void cleanupTestCase() { m_window.reset(); }

    void cutEveryFewSecondsPlaysOnWithShortGaps_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("awayOnce");
        QTest::addRow("connection reset") << u"cut"_s << false;
        QTest::addRow("server closes the stream") << u"close"_s << false;
        // The player's first two reopens are refused: the third, after its back-off, brings it back.
        QTest::addRow("reset, then away for a moment") << u"cut"_s << true;
    }
    void cutEveryFewSecondsPlaysOnWithShortGaps()
    {
        QFETCH(QString, fault);
        QFETCH(bool, awayOnce);
        DemoControl::clearRequests(m_server.providerUrl());
        // Every connection to the stream is ended 4 s after it starts (once, when it is then away).
        QVERIFY(addFault({{u"path"_s, u"/live-play/"_s}, {u"fault"_s, fault}, {u"after_ms"_s, 4000},
                          {u"times"_s, awayOnce ? 1 : -1}}));
        int seconds = 11;
        if (qEnvironmentVariableIntValue("PELMOX_RECONNECT_SECONDS") > 0)
            seconds = qEnvironmentVariableIntValue("PELMOX_RECONNECT_SECONDS");
        auto preview = makePreview();
        preview->previewChannel(channel(u"1004"_s));
        auto *player = qobject_cast<MediaPlayer *>(preview->player());
        QVERIFY(player);
        // Back for good after a second of play, not ten: each cut is then a new drop, reopened after
        // the first delay, as a cut every 20 s is in the program. Away for a moment, the back-off of
        // 1, 2 and 4 s is shortened to a quarter.
        if (awayOnce)
            preview->reconnector()->setTiming({.firstDelay = 250ms, .maxDelay = 2s, .sustained = 1s});
        else
            preview->reconnector()->setTiming({.sustained = 1s});

        // The picture moves when the position does while nothing is awaited; a gap is a stretch
        // without that.
        QElapsedTimer clock;
        clock.start();
        QList<qint64> progressAt;
        double last = -1;
        auto noteProgress = [&] {
            if (player->buffering() || !player->playing() || player->position() == last)
                return;
            last = player->position();
            progressAt << clock.elapsed();
        };
        connect(player, &AbstractMediaPlayer::positionChanged, this, noteProgress);
        int reconnects = 0;
        connect(preview->reconnector(), &LiveReconnector::reconnectingChanged, this, [&] {
            if (preview->reconnecting())
                ++reconnects;
        });
        QTRY_VERIFY_WITH_TIMEOUT(!progressAt.isEmpty(), 20000);
        const qint64 start = progressAt.constFirst();
        if (awayOnce)
            QVERIFY(addFault({{u"path"_s, u"/live-play/"_s}, {u"fault"_s, u"drop"_s}, {u"times"_s, 2}}));
        QTest::qWait(seconds * 1000);
        QVERIFY(!preview->failed());

        QList<qint64> gaps;
        for (qsizetype i = 1; i < progressAt.size(); ++i) {
            const qint64 gap = progressAt.at(i) - progressAt.at(i - 1);
            if (gap > 400)
                gaps << gap;
        }
        const qint64 longest = gaps.isEmpty() ? 0 : *std::max_element(gaps.cbegin(), gaps.cend());
        const int connections = DemoControl::requestCount(m_server.providerUrl(), u"/live-play/"_s);
        QString line = u"live_reconnect_gaps_ms[%1]: played %2 s over %3 connection(s), %4 reopen(s) by the "
                       u"player, %5 position reports, gaps over 0.4 s:"_s
                           .arg(QString::fromUtf8(QTest::currentDataTag()))
                           .arg((clock.elapsed() - start) / 1000)
                           .arg(connections)
                           .arg(reconnects)
                           .arg(progressAt.size());
        for (qint64 gap : std::as_const(gaps))
            line += u" "_s + QString::number(gap);
        line += u"; longest %1"_s.arg(longest);
        std::fprintf(stdout, "%s\n", qPrintable(line));
        std::fflush(stdout);
        // At least one cut happened, and the picture was never away for 3 s (away for a moment: the
        // back-off of 0.25, 0.5 and 1 s and three opens).
        QVERIFY2(connections >= 2, qPrintable(line));
        if (awayOnce)
            QVERIFY2(reconnects >= 1, qPrintable(line));
        QVERIFY2(longest < (awayOnce ? 5000 : 3000), qPrintable(line));
        // The last progress is recent: it is still playing.
        QVERIFY2(clock.elapsed() - progressAt.constLast() < 3000, qPrintable(line));
    }

    void channelThatStaysDownEndsInTheErrorPanel()
    {
        // The first connection to the stream is cut after 4 s; the channel is then down for good.
        QVERIFY(addFault({{u"path"_s, u"/live-play/"_s}, {u"fault"_s, u"cut"_s}, {u"after_ms"_s, 4000}, {u"times"_s, 1}}));
        auto preview = makePreview();
        preview->previewChannel(channel(u"1005"_s));
        LiveReconnector *reconnect = preview->reconnector();
        QVERIFY(reconnect);
        // Two minutes in the program; a few seconds here.
        reconnect->setTiming({.firstDelay = 500ms, .maxDelay = 2s, .giveUp = 6s, .stall = 10s});
        QTRY_VERIFY_WITH_TIMEOUT(reconnect->played(), 20000);
        QVERIFY(addFault({{u"path"_s, u"/live"_s}, {u"fault"_s, u"drop"_s}, {u"times"_s, -1}}));

        // The player page took the preview's player meanwhile.
        PlayerScreenController page;
        page.setRequest(preview->fullScreenRequest());
        page.start();
        QVERIFY(page.handedOver());

        QTRY_VERIFY_WITH_TIMEOUT(preview->reconnecting(), 15000);
        QVERIFY(page.live()->reconnecting());
        QVERIFY(!page.hasError());
        QTRY_VERIFY_WITH_TIMEOUT(preview->failed(), 20000);
        QVERIFY(page.hasError());
        QVERIFY(!page.live()->reconnecting());
        QCOMPARE(page.errorText(), u"Canal indisponível no momento."_s);
        QVERIFY2(reconnect->attempts() >= 3, qPrintable(QString::number(reconnect->attempts())));
        page.release();
    }

    void providerThatEndsEveryConnectionAfterASecond_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addRow("connection reset") << u"cut"_s;
        // libavformat would rejoin a cleanly closed stream by itself, every second.
        QTest::addRow("server closes the stream") << u"close"_s;
    }
    void providerThatEndsEveryConnectionAfterASecond()
    {
        QFETCH(QString, fault);
        // A connection-limit kick: every connection to the stream ends a second after it starts.
        QVERIFY(addFault({{u"path"_s, u"/live-play/"_s}, {u"fault"_s, fault}, {u"after_ms"_s, 1000}, {u"times"_s, -1}}));
        DemoControl::clearRequests(m_server.providerUrl());
        auto preview = makePreview();
        preview->previewChannel(channel(u"1009"_s));
        LiveReconnector *reconnect = preview->reconnector();
        QVERIFY(reconnect);
        // The program's 1 s … 30 s back-off and 2 minutes, shortened. (Each connection plays the few
        // seconds it had sent ahead, short of the 10 s that count as back.)
        reconnect->setTiming({.firstDelay = 250ms, .maxDelay = 2s, .giveUp = 10s, .stall = 10s});
        auto *player = qobject_cast<MediaPlayer *>(preview->player());
        QVERIFY(player);
        QElapsedTimer clock;
        clock.start();
        QList<qint64> startedAt;
        connect(player, &MediaPlayer::fileStarted, this, [&] { startedAt << clock.elapsed(); });
        QTRY_VERIFY_WITH_TIMEOUT(reconnect->played(), 20000);

        PlayerScreenController page;
        page.setRequest(preview->fullScreenRequest());
        page.start();
        QVERIFY(page.handedOver());

        // It comes back for a second each time, never for good: the reopens come further apart and
        // the page ends in its error state.
        QTRY_VERIFY_WITH_TIMEOUT(preview->failed(), 60000);
        QVERIFY(page.hasError());
        QCOMPARE(page.errorText(), u"Canal indisponível no momento."_s);
        const int connections = DemoControl::requestCount(m_server.providerUrl(), u"/live-play/"_s);
        QString line = u"%1 connection(s), opens at (ms):"_s.arg(connections);
        for (qint64 at : std::as_const(startedAt))
            line += u" "_s + QString::number(at);
        // Reopens 250, 500, 1000, 2000, 2000 … ms after each drop (each after a second of connection),
        // for 10 s after the first drop.
        QVERIFY2(startedAt.size() >= 3 && startedAt.size() <= 6, qPrintable(line));
        for (qsizetype i = 1; i < startedAt.size(); ++i) {
            const qint64 gap = startedAt.at(i) - startedAt.at(i - 1);
            QVERIFY2(gap >= 900 + std::min<qint64>(250 << i, 2000) * 9 / 10, qPrintable(line));
        }
        // Nothing reconnects below the back-off: every connection is the first open or a reopen.
        QVERIFY2(connections <= startedAt.size() + 1, qPrintable(line));
        // Given up for good: an hour later on the reconnector's clock, nothing is reopened.
        QVERIFY(reconnect->gaveUp());
        const int attempts = reconnect->attempts();
        reconnect->setClock([] { return std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch() + 1h); });
        reconnect->runDue();
        QCOMPARE(reconnect->attempts(), attempts);
        QVERIFY(!reconnect->reconnecting());
        page.release();
    }
};

QTEST_MAIN(TestLiveReconnect)
#include "tst_live_reconnect_demo.moc"
