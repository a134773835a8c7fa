#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "TempDataHome.h"

#include "core/AppEntry.h"
#include "library/ProgressStore.h"
#include "playback/LiveReconnector.h"
#include "playback/MediaPlayer.h"
#include "player/PlayerScreenController.h"
#include "settings/SkipIntroSetting.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The player page on a real libmpv player against the demo server: what the scripted player of
// tst_player_screen_controller cannot show (real positions after seeks, HLS fallback on the wire,
// the media's own tracks, a preview handed over while it plays). Players without a surface still
// decode and report positions.
class TestPlayerScreenDemoServer : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    std::unique_ptr<TempDataHome> m_home;
    /// The window's full-screen state, as the shell keeps it and the page binds it.
    bool m_fullScreen = false;

    ServerCredentials account() const
    {
        nlohmann::ordered_json object = {{"username", "demo"}, {"password", "demo"},
                                         {"server_url", m_server.providerUrl().toStdString()}};
        return ServerCredentials(object);
    }
    QString movieUrl(const QString &id = u"100001"_s) const
    {
        return m_server.providerUrl() + u"/movie/demo/demo/"_s + id + u".mkv"_s;
    }

    std::unique_ptr<PlayerScreenController> makeScreen(const PlayerRequest &request)
    {
        auto screen = std::make_unique<PlayerScreenController>();
        PlayerScreenController::Dependencies deps;
        const ServerCredentials credentials = account();
        deps.credentials = [credentials]() -> std::optional<ServerCredentials> { return credentials; };
        screen->setDependencies(std::move(deps));
        screen->setRequest(request);
        screen->setFullScreen(m_fullScreen);
        connect(screen.get(), &PlayerScreenController::fullScreenSwitchRequested, screen.get(),
                [this, s = screen.get()](bool on) {
                    m_fullScreen = on;
                    s->setFullScreen(on);
                });
        return screen;
    }

    PlayerRequest movieRequest(int startSeconds = 0) const
    {
        PlayerRequest request;
        request.url = movieUrl();
        request.title = u"Filme Demo"_s;
        request.progressKey = u"filmes:100001"_s;
        request.startSeconds = startSeconds;
        return request;
    }


private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        m_fullScreen = false;
        SkipIntroSetting::instance().apply(30);
    }
    void cleanup()
    {
        DemoControl::clearFaults(m_server.providerUrl());
        m_home.reset();
    }

    void startsAtTheRequestedPositionAndSeeksInSteps()
    {
        auto screen = makeScreen(movieRequest(90));
        screen->start();
        QTRY_VERIFY_WITH_TIMEOUT(screen->playing() && screen->position() >= 90, 15000);
        QVERIFY(screen->position() < 96);
        QTRY_VERIFY(screen->duration() > 149);
        QCOMPARE(screen->seekBar()->durationText(), u"02:30"_s);

        screen->togglePlayPause();
        QTRY_VERIFY(!screen->playing());
        screen->player()->seek(4'000);
        QTRY_VERIFY(qAbs(screen->position() - 4) < 0.5);
        QVERIFY(screen->overlay()->handleKey(Qt::Key_Left, Qt::NoModifier));
        QTRY_COMPARE(screen->position(), 0.0);
        QVERIFY(screen->overlay()->handleKey(Qt::Key_Right, Qt::KeypadModifier));
        QTRY_VERIFY(qAbs(screen->position() - 10) < 0.5);
    }

    void progressIsRecordedWhilePlaying()
    {
        ProgressStore &store = ProgressStore::instance();
        // An old entry near the end: the 120 s rule removes it once the player records there.
        store.recordProgress(u"filmes:100001"_s, u"Filme Demo"_s, movieUrl(), 100, 10'000);
        QVERIFY(store.progressMap().contains(u"filmes:100001"_s));

        auto screen = makeScreen(movieRequest(140));
        screen->setTimerIntervals(4500ms, 1200ms, 300ms);
        QSignalSpy revisions(&store, &ProgressStore::progressRevisionChanged);
        screen->start();
        QTRY_VERIFY_WITH_TIMEOUT(revisions.count() >= 1, 15000);
        QVERIFY(screen->duration() > 0);
        QVERIFY(!store.progressMap().contains(u"filmes:100001"_s));
    }

    void movieErrorAndRetry()
    {
        PlayerRequest request = movieRequest();
        request.url = movieUrl(u"1"_s);
        auto failing = makeScreen(request);
        failing->start();
        QTRY_VERIFY_WITH_TIMEOUT(failing->hasError(), 15000);
        QVERIFY(!failing->recoveryFlags().m3u8Tried);

        auto screen = makeScreen(movieRequest(60));
        screen->start();
        QTRY_VERIFY_WITH_TIMEOUT(screen->playing() && screen->position() >= 60, 15000);
        const double reached = screen->position();
        screen->retry();
        QVERIFY(screen->buffering());
        QVERIFY(!screen->hasError());
        QTRY_VERIFY_WITH_TIMEOUT(screen->playing() && !screen->buffering(), 15000);
        QVERIFY2(screen->position() >= reached - 1, qPrintable(QString::number(screen->position())));
    }

    void liveFallsBackToM3u8ThenShowsTheError()
    {
        PlayerRequest request;
        request.isLive = true;
        request.url = m_server.providerUrl() + u"/live/demo/demo/1003.ts"_s;
        request.title = u"Canal"_s;

        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}, {u"times"_s, 1}}));
        auto recovering = makeScreen(request);
        recovering->start();
        QTRY_VERIFY_WITH_TIMEOUT(recovering->recoveryFlags().m3u8Tried, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(recovering->playing() && recovering->position() > 1, 20000);
        QVERIFY(!recovering->hasError());
        recovering.reset();

        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}, {u"times"_s, 2}}));
        auto failing = makeScreen(request);
        failing->start();
        QTRY_VERIFY_WITH_TIMEOUT(failing->hasError(), 20000);
        QVERIFY(failing->recoveryFlags().m3u8Tried);
        QCOMPARE(failing->errorText(), u"Canal indisponível no momento."_s);
    }

    void streamDyingMidPlay_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("nothingElsePlays"); ///< movie: reconnects refused; live: the channel stays down
        QTest::addRow("movie, reconnect answered") << false << false;
        QTest::addRow("movie, reconnects refused") << false << true;
        QTest::addRow("live, rejoined") << true << false;
        QTest::addRow("live, down for good") << true << true;
    }
    void streamDyingMidPlay()
    {
        // The connection of a playing stream is reset after 5 s. The page plays on or shows its error
        // panel; it never sits on a frozen picture.
        QFETCH(bool, live);
        QFETCH(bool, nothingElsePlays);
        const QString provider = m_server.providerUrl();
        PlayerRequest request = movieRequest();
        // The MP4 file is read front to back on one connection: the reset hits the one that plays.
        request.url = movieUrl().chopped(3) + u"mp4"_s;
        QString streamPath = u"/movie/"_s;
        if (live) {
            request = PlayerRequest();
            request.isLive = true;
            request.title = u"Canal"_s;
            request.url = provider + u"/live/demo/demo/1004.ts"_s;
            streamPath = u"/live-play/"_s; // where the ".ts" address redirects
        }
        QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"path"_s, streamPath}, {u"fault"_s, u"cut"_s}, {u"after_ms"_s, 5000}, {u"times"_s, 1}}));
        if (nothingElsePlays && !live)
            QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"path"_s, u"/movie/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}}));

        auto screen = makeScreen(request);
        screen->start();
        if (live) // two minutes in the program
            LiveReconnector::of(screen->player())->setTiming({.firstDelay = 500ms, .maxDelay = 2s, .giveUp = 6s});
        QTRY_VERIFY_WITH_TIMEOUT(screen->playing() && screen->position() > 1, 15000);
        if (!live)
            screen->player()->setRate(2.0); // through the 19 s the paced answer gives before its reset
        else if (nothingElsePlays) // the channel's every address, from now on
            QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"path"_s, u"/live"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}}));

        if (nothingElsePlays) {
            QTRY_VERIFY_WITH_TIMEOUT(screen->hasError(), 40000);
            QCOMPARE(screen->errorText(), live ? u"Canal indisponível no momento."_s : u"Não foi possível reproduzir agora."_s);
            // A live channel that played is reopened, not switched to ".m3u8".
            QVERIFY(!screen->recoveryFlags().m3u8Tried);
            return;
        }
        // Past the reset: the movie well beyond what came before it, the live channel on the same address.
        const double from = live ? 0.0 : 25.0;
        QTRY_VERIFY_WITH_TIMEOUT(screen->playing() && screen->position() > from + 1, 40000);
        const double reached = screen->position();
        // Playing on: a second of picture, given time for a loaded machine (HLS segments arrive in bursts).
        QTRY_VERIFY_WITH_TIMEOUT(screen->position() > reached + 1, 30000);
        QVERIFY(!screen->hasError());
        QVERIFY(!screen->recoveryFlags().m3u8Tried);
    }

    // The demo movie's own tracks reach the menus, and the choices reach libmpv.
    void menusOnTheMediaTracks()
    {
        auto screen = makeScreen(movieRequest());
        screen->start();
        QTRY_VERIFY_WITH_TIMEOUT(screen->tracks().subtitle.size() == 4 && screen->audioTrack().isReal(), 15000);
        auto *player = qobject_cast<MediaPlayer *>(screen->player());
        QVERIFY(player);
        screen->menus()->show(PlayerMenuModel::Kind::Subtitles);
        QStringList labels;
        for (const PlayerMenuEntry &entry : screen->menus()->model()->entries())
            labels << entry.label;
        QCOMPARE(labels, (QStringList{u"Desligadas"_s, u"Português · por"_s, u"English · eng"_s}));
        QVERIFY(screen->menus()->model()->entries().at(0).marked);

        screen->menus()->choose(2);
        QTRY_VERIFY(screen->subtitlesActive());
        screen->menus()->show(PlayerMenuModel::Kind::Subtitles);
        QVERIFY(screen->menus()->model()->entries().at(2).marked);
        screen->menus()->choose(0); // "Desligadas"
        QTRY_COMPARE(screen->subtitleTrack().id, u"no"_s);
        QCOMPARE(player->propertyText("sid"), u"no"_s);

        screen->menus()->show(PlayerMenuModel::Kind::Audio);
        QCOMPARE(screen->menus()->model()->rowCount(), 2);
        screen->menus()->choose(1);
        QTRY_COMPARE(screen->audioTrack().id, screen->tracks().audio.at(3).id);

        screen->menus()->show(PlayerMenuModel::Kind::Speed);
        screen->menus()->choose(3);
        QTRY_COMPARE(player->currentState().rate, 1.25);
    }

    void fullScreenFromTheLiveScreen()
    {
        PlayerRequest request;
        request.isLive = true;
        request.fromLiveScreen = true;
        request.url = m_server.providerUrl() + u"/live/demo/demo/1002.ts"_s;
        std::unique_ptr<MediaPlayer> preview(MediaPlayer::createPlayer(MediaPlayer::LogLevel::Verbose));
        preview->open(MediaRequest::withBrowserAgent(request.url));
        QTRY_VERIFY_WITH_TIMEOUT(preview->playing() && !preview->buffering(), 15000);
        request.handedPlayer = preview.get();
        m_fullScreen = true;

        auto screen = makeScreen(request);
        screen->start();
        QVERIFY(screen->handedOver());
        QCOMPARE(screen->player(), preview.get());
        QVERIFY(screen->playing());
        QVERIFY(!screen->buffering());

        QSignalSpy closed(screen.get(), &PlayerScreenController::closeRequested);
        screen->overlay()->handleKey(Qt::Key_Escape, Qt::NoModifier); // full screen stays: the live screen's way out
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m_fullScreen); // closePlayer leaves full screen
        screen->overlay()->handleKey(Qt::Key_F11, Qt::NoModifier);
        QCOMPARE(closed.count(), 1); // closing twice does nothing
        screen.reset();
        QVERIFY(!preview->isDisposed());
        QVERIFY(preview->playing());
    }
};

int main(int argc, char **argv)
{
    prepareProcessBeforeApplication();
    QGuiApplication app(argc, argv);
    prepareProcessAfterApplication();
    TestPlayerScreenDemoServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_screen_demo_server.moc"
