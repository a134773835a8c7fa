/*
 * Drives PlayerScreenController on scripted players, from start() to closing, including series,
 * live channels and lost streams. makeScreen() builds a controller with fake dependencies and
 * plays the part of the window for full screen; start() then creates a player or takes over a
 * handed one. Tests push state in through the player's report calls and read the outcome from the
 * controller and its overlay, menus, seek bar, navigator and live parts. The reconnection tests
 * also swap the timing or the clock of the LiveReconnector tied to the player. Progress and the
 * skip-intro setting are shared instances, so init() prepares them before each test.
 */
#include "FakeMediaPlayer.h"
#include "TempDataHome.h"

#include "library/ProgressStore.h"
#include "playback/ChannelSwitcher.h"
#include "playback/LiveReconnector.h"
#include "player/PlayerScreenController.h"
#include "player/PlayerText.h"
#include "settings/SkipIntroSetting.h"

#include <QAbstractItemModelTester>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Kind = PlayerMenuModel::Kind;

namespace {

// The id and extension come back in the stream URL of a chosen episode, the season and number in
// its subtitle: id 21 in season 2 gives "21.mkv" and "T2 E1".
Episode episode(const QString &id, int season, int number)
{
    Episode e;
    e.id = id;
    e.title = u"Episódio %1"_s.arg(number);
    e.season = season;
    e.episodeNumber = number;
    e.containerExtension = u"mkv"_s;
    return e;
}

// Season 1: 11, 12; season 2: 21; season 3: 31.
SeriesInfo fakeSeries()
{
    SeriesInfo info;
    // Season 1 has two episodes and the others one, so that episode 12 must cross into season 2
    // for its next episode, 11 has nothing before it and 31 has nothing after it.
    info.episodes = {episode(u"11"_s, 1, 1), episode(u"12"_s, 1, 2), episode(u"21"_s, 2, 1), episode(u"31"_s, 3, 1)};
    return info;
}

ServerCredentials account()
{
    // The user name and password match the ones in the request URLs, and the episode URLs the
    // tests expect contain them too.
    nlohmann::ordered_json object = {{"username", "demo"}, {"password", "demo"},
                                     {"server_url", "http://127.0.0.1:1"}};
    return ServerCredentials(object);
}

// Zero start seconds mean no resume position. The progress key is the one the progress tests look
// up in the store.
PlayerRequest movieRequest(int startSeconds = 0)
{
    PlayerRequest request;
    request.url = u"http://127.0.0.1:1/movie/demo/demo/100001.mkv"_s;
    request.title = u"Filme Demo"_s;
    request.progressKey = u"filmes:100001"_s;
    request.startSeconds = startSeconds;
    return request;
}

// There is no progress key here. The ".ts" ending matters: the fallback test expects the same URL
// with ".m3u8" in its place.
PlayerRequest liveRequest(const QString &url = u"http://127.0.0.1:1/live/demo/demo/1003.ts"_s)
{
    PlayerRequest request;
    request.isLive = true;
    request.url = url;
    request.title = u"Canal"_s;
    return request;
}

// The id decides both the progress key and the URL. The subtitle stays "T1 E2" whatever the id, so
// it says nothing about which episode of the series was asked for.
PlayerRequest episodeRequest(const QString &episodeId)
{
    PlayerRequest request;
    request.title = u"Série Demo"_s;
    request.subtitle = u"T1 E2 · Nome"_s;
    request.progressKey = u"episodio:"_s + episodeId;
    request.seriesId = u"700001"_s;
    request.cover = u"http://covers/series.jpg"_s;
    request.url = u"http://127.0.0.1:1/series/demo/demo/"_s + episodeId + u".mkv"_s;
    return request;
}

// Audio 1, 2; subtitles 3 (Português · por), 4 (English · eng).
PlayerTrackLists demoTracks()
{
    PlayerTrackLists tracks;
    // The tracks are appended behind the two pseudo tracks a new list starts with, so the tests
    // reach the first real track with at(2) and the second with at(3).
    tracks.audio << PlayerTrack(u"1"_s, {}, u"por"_s) << PlayerTrack(u"2"_s, {}, u"eng"_s);
    tracks.subtitle << PlayerTrack(u"3"_s, u"Português"_s, u"por"_s) << PlayerTrack(u"4"_s, u"English"_s, u"eng"_s);
    return tracks;
}

QStringList menuLabels(PlayerScreenController &screen)
{
    QStringList labels;
    for (const PlayerMenuEntry &entry : screen.menus()->model()->entries())
        labels << entry.label;
    return labels;
}

// Picks what the fake series lookup answers: the series above, an exception, or, with both flags
// off, a series without episodes. makeScreen() looks at withSeries first, so failingSeries has no
// effect next to it.
struct SeriesOptions
{
    bool withSeries = false;
    bool failingSeries = false;
};

/// A channel list of three, as the live TV screen offers it: steps wrap round, and each switch starts
/// the channel on the handed-over player.
class FakeChannelSwitcher : public ChannelSwitcher
{
public:
    // The player is borrowed, not owned, and has to outlive the switcher, which opens streams on
    // it.
    FakeChannelSwitcher(AbstractMediaPlayer *player, QStringList names) : m_player(player), m_names(std::move(names)) {}

    // The current position in the list. It is public so that tests can see whether a key zapped:
    // it stays 0 when nothing switched.
    int row = 0;

    // A list of one has nowhere to go, which is how a test turns zapping off through setNames().
    bool canSwitch(int delta) const override { return delta != 0 && m_names.size() > 1; }
    std::optional<PlayerRequest> switchChannel(int delta) override
    {
        const int count = int(m_names.size());
        // The second modulo is there because % keeps the sign in C++. From row 0 with delta -1 and
        // three names: -1 % 3 is -1, plus 3 is 2, and 2 % 3 stays 2, the last row. The list must
        // hold at least one name.
        row = ((row + delta) % count + count) % count;
        PlayerRequest request = liveRequest(u"http://127.0.0.1:1/live/demo/demo/%1.ts"_s.arg(2000 + row));
        request.title = m_names.at(row);
        request.channel = CatalogItem(CatalogKind::canais, QString::number(2000 + row), m_names.at(row), std::nullopt);
        // The stream is opened here, on the shared player, before the request goes back. The page
        // therefore takes the request over without opening it again, which the count of opened
        // streams in zappingThroughTheLiveList() depends on.
        m_player->open(MediaRequest::withBrowserAgent(request.url));
        return request;
    }
    // Changes the list under a running page. The signal makes the page ask canSwitch() again; row
    // is left where it was.
    void setNames(QStringList names)
    {
        m_names = std::move(names);
        Q_EMIT availabilityChanged();
    }

private:
    AbstractMediaPlayer *m_player;
    QStringList m_names;
};

/// Moves the reconnector's clock an hour on and does what is then due: what a long wait would show,
/// at once.
void runAnHourLater(LiveReconnector *reconnect)
{
    // The replacement clock still follows the steady clock, just an hour ahead, and it stays in
    // place afterwards. Deadlines set before the call are then long past.
    reconnect->setClock([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch() + std::chrono::hours(1));
    });
    // Handles what is due within this call, so the caller can check the result on the next line
    // without waiting.
    reconnect->runDue();
}

} // namespace

// The player page's rules on a scripted player: no libmpv, no server, no window.
class TestPlayerScreenController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataHome> m_home;
    // The player made last by createPlayer. It is null until a started screen makes its own player
    // and becomes null again when that player is destroyed, and tests rely on both.
    QPointer<FakeMediaPlayer> m_player;
    /// The window's full-screen state, as the shell keeps it and the page binds it.
    bool m_fullScreen = false;
    // The screen made last, owned by the test that asked for it. Being a weak pointer, it lets
    // setFullScreen() run before a screen exists or after it is gone.
    QPointer<PlayerScreenController> m_screen;

    /// What the shell does: switches the window, and the page's binding reports it back.
    void setFullScreen(bool on)
    {
        // The state is kept even with no screen around, and makeScreen() passes it on to the next
        // one. That is how a test can start in full screen.
        m_fullScreen = on;
        if (m_screen)
            m_screen->setFullScreen(on);
    }

    // Returns a screen that is set up but not started, so a test can still read the initial state,
    // shorten timers or attach spies. Use m_player after start(), since the player is not made
    // here.
    std::unique_ptr<PlayerScreenController> makeScreen(const PlayerRequest &request, SeriesOptions options = {})
    {
        auto screen = std::make_unique<PlayerScreenController>();
        PlayerScreenController::Dependencies deps;
        // Credentials are asked for through a function, and this one always has an answer, so the
        // tests cover a signed-in user.
        deps.credentials = []() -> std::optional<ServerCredentials> { return account(); };
        if (options.withSeries) {
            deps.seriesInfo = [](QString) -> QCoro::Task<SeriesInfo> { co_return fakeSeries(); };
        } else {
            deps.seriesInfo = [failing = options.failingSeries](QString) -> QCoro::Task<SeriesInfo> {
                // Thrown inside the coroutine, the exception surfaces where the task is awaited,
                // just as a failed request would.
                if (failing)
                    throw std::runtime_error("HTTP 500");
                co_return SeriesInfo();
            };
        }
        // Stills "load" for 100 ms, so overlapping season choices can be told apart.
        deps.warmUpStills = [](QList<CoverRequest>, std::chrono::milliseconds, QPointer<QObject>) -> QCoro::Task<void> {
            QTimer timer;
            timer.start(100ms);
            // Awaiting the timer resumes at its first timeout. The timer lives in the coroutine's
            // frame and is destroyed when the coroutine ends, so it does not fire a second time.
            co_await timer;
        };
        // The parent handed in owns the player; m_player merely watches it. Each new player
        // replaces the previous one in m_player, so a test with two screens sees the later one.
        deps.createPlayer = [this](QObject *parent) -> AbstractMediaPlayer * {
            m_player = new FakeMediaPlayer(parent);
            return m_player;
        };
        screen->setDependencies(std::move(deps));
        screen->setRequest(request);
        // Handed over before the connection below, so the starting state cannot come back as a
        // switch request.
        screen->setFullScreen(m_fullScreen);
        // Closes the loop a real window would close: the controller asks for a switch, and
        // setFullScreen() reports the new state back to it. Without this, fullScreen() would not
        // follow the keys and clicks.
        connect(screen.get(), &PlayerScreenController::fullScreenSwitchRequested, this,
                [this](bool on) { setFullScreen(on); });
        m_screen = screen.get();
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        // A new data home for each test keeps progress saved by one from showing up in another.
        m_home = std::make_unique<TempDataHome>();
        m_fullScreen = false;
        // The setting is a shared instance and skipIntro() leaves it at 45, so it is put back to
        // 30 before each test.
        SkipIntroSetting::instance().apply(30);
    }
    void cleanup()
    {
        // Runs after the test function has returned and its screens are destroyed, so the progress
        // they save on closing still goes to the temporary home.
        m_home.reset();
    }

    void startOpensTheRequest_data()
    {
        QTest::addColumn<int>("startSeconds");
        QTest::addColumn<std::optional<double>>("openedAt");
        // An empty optional means the player is given no start position at all, which is different
        // from a position of 0.
        QTest::addRow("from the beginning") << 0 << std::optional<double>();
        QTest::addRow("below one second") << -5 << std::optional<double>();
        QTest::addRow("resuming at 1:30") << 90 << std::optional<double>(90);
    }
    void startOpensTheRequest()
    {
        QFETCH(int, startSeconds);
        QFETCH(std::optional<double>, openedAt);
        auto screen = makeScreen(movieRequest(startSeconds));
        QCOMPARE(screen->overlay()->aspectMode(), 0);
        QCOMPARE(screen->playing(), false);
        // A page counts as buffering before start(), so the viewer does not see an idle player.
        QCOMPARE(screen->buffering(), true);
        QCOMPARE(screen->overlay()->volume(), 100);
        QCOMPARE(screen->overlay()->controlsVisible(), true);
        QCOMPARE(screen->menus()->rate(), 1.0);
        QCOMPARE(screen->menus()->speedButtonLabel(), u"Velocidade"_s);
        QCOMPARE(screen->errorText(), u"Não foi possível reproduzir agora."_s);
        // Before a player reports anything, the list already holds the pseudo tracks and nothing
        // else.
        QCOMPARE(screen->tracks().subtitle, PlayerTrack::pseudoTracks());
        screen->start();
        // A second start() must change nothing: the counts below are still 1.
        screen->start(); // once
        QCOMPARE(m_player->opened.size(), 1);
        QCOMPARE(m_player->opened.at(0).url, movieRequest().url);
        QCOMPARE(m_player->opened.at(0).startSeconds, openedAt);
        QCOMPARE(m_player->opened.at(0).headers.at(0).first, QByteArray("User-Agent"));
        QCOMPARE(m_player->streamOptionsApplied, 1);
        QCOMPARE(m_player->hardwareDecodingDisabled, 1);
        QVERIFY(screen->overlay()->hideTimerActive());
    }

    void mirrorsThePlayer()
    {
        auto screen = makeScreen(movieRequest());
        screen->start();
        QSignalSpy playback(screen.get(), &PlayerScreenController::playbackChanged);
        QSignalSpy position(screen->seekBar(), &PlayerSeekBar::positionChanged);
        QSignalSpy controls(screen->overlay(), &PlayerOverlay::controlsChanged);
        // 3725 s is 1 × 3600 + 2 × 60 + 5, hence "1:02:05" below.
        m_player->reportPlayingSmoothly(3725, 7200);
        QVERIFY(screen->playing());
        QVERIFY(!screen->buffering());
        QCOMPARE(screen->seekBar()->positionText(), u"1:02:05"_s);
        QCOMPARE(screen->seekBar()->durationText(), u"2:00:00"_s);
        // Lower bounds, because one report from the player changes several properties and the
        // exact number of signals is not part of the rule.
        QVERIFY(playback.count() >= 3);
        QVERIFY(position.count() >= 2);
        QCOMPARE(controls.count(), 0); // a group of its own: the bars do not redraw for the time line

        m_player->reportTracks(demoTracks());
        m_player->reportCurrentTracks(demoTracks().audio.at(2), demoTracks().subtitle.at(3));
        QVERIFY(screen->subtitlesActive());
        QCOMPARE(screen->tracks(), demoTracks());
    }

    void volumeAndMute()
    {
        auto screen = makeScreen(movieRequest());
        // The three times are for hiding the controls, hiding the label and saving progress, in
        // that order. Tests shorten the one they wait for and keep the others long enough to stay
        // out of the way.
        screen->setTimerIntervals(4500ms, 50ms, 15s);
        screen->start();
        screen->overlay()->setVolumeLevel(150);
        QCOMPARE(screen->overlay()->volume(), 100);
        screen->overlay()->wheel(-120);
        QCOMPARE(screen->overlay()->volume(), 95);
        screen->overlay()->wheel(0); // zero counts as down
        QCOMPARE(screen->overlay()->volume(), 90);
        screen->overlay()->wheel(120);
        QCOMPARE(screen->overlay()->volume(), 95);
        QCOMPARE(screen->overlay()->labelText(), u"Volume 95%"_s);
        QVERIFY(screen->overlay()->labelVisible());

        screen->overlay()->toggleMute();
        QCOMPARE(screen->overlay()->labelText(), u"Sem som"_s);
        screen->overlay()->toggleMute();
        screen->overlay()->toggleMute();
        QVERIFY(screen->overlay()->handleKey(Qt::Key_Up, Qt::NoModifier)); // a change while muted unmutes
        QVERIFY(!screen->overlay()->muted());
        // The whole path as the player saw it: 150 clamped to 100, down 5, down 5, up 5, mute,
        // unmute to 95, mute, and then Key_Up straight to 100. The last step counts from the 95
        // held before muting, and no separate 95 is sent.
        QCOMPARE(m_player->volumes, (QList<double>{100, 95, 90, 95, 0, 95, 0, 100}));
        // Thirty steps of 5 would take off 150, more than there is, so this also checks that the
        // volume stops at 0.
        for (int i = 0; i < 30; ++i)
            screen->overlay()->handleKey(Qt::Key_Down, Qt::NoModifier);
        QCOMPARE(screen->overlay()->volume(), 0);
        QTRY_VERIFY(!screen->overlay()->labelVisible());
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QList<qint64>>("seeks");
        // A step is 10 s. From 4 s, going left would give -6 and is held at 0, while going right
        // gives 14 s, or 14'000 ms.
        QTest::addRow("left at 4 s seeks to 0") << int(Qt::Key_Left) << int(Qt::NoModifier) << true << QList<qint64>{0};
        // The keypad modifier merely tells where the key sits and must not stop it; Ctrl, Shift,
        // Alt and Meta below do.
        QTest::addRow("right") << int(Qt::Key_Right) << int(Qt::KeypadModifier) << true << QList<qint64>{14'000};
        QTest::addRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << false << QList<qint64>{};
        QTest::addRow("shift space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false << QList<qint64>{};
        QTest::addRow("alt left") << int(Qt::Key_Left) << int(Qt::AltModifier) << false << QList<qint64>{};
        QTest::addRow("meta m") << int(Qt::Key_M) << int(Qt::MetaModifier) << false << QList<qint64>{};
        QTest::addRow("an unknown key") << int(Qt::Key_Q) << int(Qt::NoModifier) << false << QList<qint64>{};
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, handled);
        QFETCH(QList<qint64>, seeks);
        auto screen = makeScreen(movieRequest());
        screen->start();
        m_player->reportPosition(4);
        // Asking first must have no effect of its own: if handlesKey() acted as well, the list of
        // seeks would hold two entries.
        QCOMPARE(screen->overlay()->handlesKey(key, modifiers), handled);
        QCOMPARE(screen->overlay()->handleKey(key, modifiers), handled);
        QCOMPARE(m_player->seeks, seeks);
        // Guards the "meta m" row: a refused M must not mute.
        QCOMPARE(screen->overlay()->muted(), false);
    }

    void volumeKeysOnEveryPage_data()
    {
        QTest::addColumn<bool>("zapping"); ///< a live page whose Up/Down zap through its list
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("volume"); ///< after the key, from 50; -1: the key is not taken
        for (const bool zapping : {false, true}) {
            const char *page = zapping ? "zapping live page" : "movie";
            // Steps are 5 here as well, so from 50 a taken key leads to 55 or 45.
            QTest::addRow("%s: +", page) << zapping << int(Qt::Key_Plus) << int(Qt::NoModifier) << 55;
            // Shift is accepted with + because many keyboard layouts need it to type that
            // character. With - it is refused, as a row below shows.
            QTest::addRow("%s: + with Shift", page) << zapping << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << 55;
            QTest::addRow("%s: keypad +", page) << zapping << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << 55;
            QTest::addRow("%s: -", page) << zapping << int(Qt::Key_Minus) << int(Qt::NoModifier) << 45;
            QTest::addRow("%s: keypad -", page) << zapping << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << 45;
            QTest::addRow("%s: 0", page) << zapping << int(Qt::Key_0) << int(Qt::NoModifier) << 55;
            QTest::addRow("%s: 9", page) << zapping << int(Qt::Key_9) << int(Qt::NoModifier) << 45;
            QTest::addRow("%s: Ctrl +", page) << zapping << int(Qt::Key_Plus) << int(Qt::ControlModifier) << -1;
            QTest::addRow("%s: Shift -", page) << zapping << int(Qt::Key_Minus) << int(Qt::ShiftModifier) << -1;
            QTest::addRow("%s: Alt 0", page) << zapping << int(Qt::Key_0) << int(Qt::AltModifier) << -1;
        }
    }
    void volumeKeysOnEveryPage()
    {
        QFETCH(bool, zapping);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, volume);
        FakeMediaPlayer preview;
        // Two names are enough for canSwitch() to say yes, which makes Up and Down zap on this
        // page.
        FakeChannelSwitcher switcher(&preview, {u"Canal 0"_s, u"Canal 1"_s});
        PlayerRequest request = movieRequest();
        if (zapping) {
            // A page zaps when it comes from the live screen with both that screen's player and
            // its switcher, so all of them are set here.
            request = liveRequest();
            request.fromLiveScreen = true;
            request.handedPlayer = &preview;
            request.channelSwitcher = &switcher;
        }
        auto screen = makeScreen(request);
        screen->start();
        screen->overlay()->setVolumeLevel(50);
        QCOMPARE(screen->overlay()->handlesKey(key, modifiers), volume >= 0);
        QCOMPARE(screen->overlay()->handleKey(key, modifiers), volume >= 0);
        // For a refused key the volume must still be the 50 set above.
        QCOMPARE(screen->overlay()->volume(), volume >= 0 ? volume : 50);
        QCOMPARE(switcher.row, 0); // never a zap
        if (volume >= 0)
            QCOMPARE(screen->overlay()->labelText(), u"Volume %1%"_s.arg(volume));
    }

    void timeLineDrag()
    {
        auto screen = makeScreen(movieRequest());
        screen->start();
        m_player->reportPlayingSmoothly(30, 600);
        // 30 s of 600 s is 0.05 of the line.
        QCOMPARE(screen->seekBar()->sliderValue(), 0.05);
        // The drag position is clamped to the line, so 1.7 becomes 1.0.
        screen->seekBar()->dragTo(1.7);
        QVERIFY(screen->seekBar()->dragging());
        QCOMPARE(screen->seekBar()->sliderValue(), 1.0);
        screen->seekBar()->dragTo(0.5);
        // During a drag the text follows the knob, not the player: half of 600 s is 300 s.
        QCOMPARE(screen->seekBar()->positionText(), u"05:00"_s);
        QVERIFY(m_player->seeks.isEmpty()); // nothing moves until the knob is let go
        screen->seekBar()->endDrag();
        QVERIFY(!screen->seekBar()->dragging());
        // Letting go sends one seek, for the last knob position, in milliseconds.
        QCOMPARE(m_player->seeks, QList<qint64>{300'000});
        // A direct jump needs no drag around it: a quarter of 600 s is 150 s.
        screen->seekBar()->seekToFraction(0.25);
        QCOMPARE(m_player->seeks.last(), 150'000);
    }

    void progressIsRecorded()
    {
        ProgressStore &store = ProgressStore::instance();
        auto screen = makeScreen(movieRequest());
        screen->setTimerIntervals(4500ms, 1200ms, 50ms);
        screen->start();
        // Longer than two rounds of the 50 ms save timer, so a save that ignored the missing
        // duration would have shown up.
        QTest::qWait(120);
        QVERIFY(!store.progressMap().contains(u"filmes:100001"_s)); // never while the duration is 0

        m_player->reportPlayingSmoothly(300.9, 1000);
        // Saved in whole seconds, cut off and not rounded: 300.9 becomes 300.
        QTRY_COMPARE(store.positionOf(u"filmes:100001"_s), 300);
        const ProgressEntry entry = *store.progressMap().value(u"filmes:100001"_s);
        QCOMPARE(entry.title, u"Filme Demo"_s);
        QCOMPARE(entry.duration, 1000);

        // The screen is destroyed right after this without going back to the event loop, so the
        // save timer has no chance to store 420 and the closing save has to.
        m_player->reportPosition(420);
        screen.reset(); // closing saves too
        QCOMPARE(store.positionOf(u"filmes:100001"_s), 420);
        QVERIFY(m_player.isNull()); // the page's own player goes with it

        // Recorded near the end (the last 120 s), the entry goes: the title counts as seen.
        auto again = makeScreen(movieRequest());
        again->start();
        // 100 s are left of 1000, inside the last 120 s, so saveProgress() removes the entry
        // stored earlier instead of updating it.
        m_player->reportPlayingSmoothly(900, 1000);
        again->saveProgress();
        QVERIFY(!store.progressMap().contains(u"filmes:100001"_s));
    }

    void noProgressWithoutDuration()
    {
        ProgressStore &store = ProgressStore::instance();
        // Watching the store's revision catches any write, under whatever key.
        QSignalSpy revisions(&store, &ProgressStore::progressRevisionChanged);
        auto screen = makeScreen(movieRequest());
        screen->setTimerIntervals(4500ms, 1200ms, 20ms);
        screen->start();
        m_player->reportPosition(30);
        // Expected log lines are announced before the call that prints them. Qt Test also fails
        // the function if an announced message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^erro: "_s));
        m_player->reportError(u"HTTP 404"_s); // a stream that never gets a duration
        // Time for several rounds of the 20 ms save timer.
        QTest::qWait(100);
        screen.reset(); // closing saves too, and still records nothing
        QCOMPARE(revisions.count(), 0);
    }

    // A click acts at once; the double click it turns out to start takes that back and toggles
    // full screen, leaving playback as it was.
    void clicksAndDoubleClicksOnThePicture_data()
    {
        QTest::addColumn<bool>("playingBefore");
        QTest::addRow("playing") << true;
        QTest::addRow("paused") << false;
    }
    void clicksAndDoubleClicksOnThePicture()
    {
        QFETCH(bool, playingBefore);
        auto screen = makeScreen(movieRequest());
        screen->start();
        m_player->reportPlayingSmoothly(10, 600);
        if (!playingBefore)
            m_player->reportPlaying(false);
        screen->overlay()->pictureClicked();
        // The click takes effect at once instead of waiting to see whether a second one follows.
        QCOMPARE(screen->playing(), !playingBefore);
        screen->overlay()->pictureDoubleClicked();
        QCOMPARE(screen->playing(), playingBefore);
        QVERIFY(m_fullScreen);
        screen->overlay()->pictureClicked();
        // The second pair of clicks leaves full screen again, and playback once more ends as it
        // began.
        screen->overlay()->pictureDoubleClicked();
        QCOMPARE(screen->playing(), playingBefore);
        QVERIFY(!m_fullScreen);

        // A double click after a click that only closed a menu leaves playback alone.
        screen->menus()->show(Kind::Speed);
        // This click is used up by the menu, so the double click after it has no play or pause to
        // take back and just switches full screen.
        screen->overlay()->pictureClicked();
        QCOMPARE(screen->menus()->openMenu(), Kind::None);
        screen->overlay()->pictureDoubleClicked();
        QCOMPARE(screen->playing(), playingBefore);
        QVERIFY(m_fullScreen);
    }

    void errorAndRetry()
    {
        auto screen = makeScreen(movieRequest());
        screen->start();
        m_player->reportPlayingSmoothly(61.5, 600);
        QSignalSpy errors(screen.get(), &PlayerScreenController::errorChanged);
        // The full text is given on purpose: it requires the user name and password in the URL to
        // be masked in the log, although the player reported them in plain form.
        QTest::ignoreMessage(QtWarningMsg, "erro: Failed to open http://127.0.0.1:1/movie/***/***/100001.mkv.");
        m_player->reportError(u"Failed to open http://127.0.0.1:1/movie/demo/demo/100001.mkv."_s);
        QVERIFY(screen->hasError());
        QCOMPARE(errors.count(), 1);
        QVERIFY(!screen->recoveryFlags().m3u8Tried); // movies are not retried as HLS
        QCOMPARE(m_player->opened.size(), 1);

        screen->retry();
        QVERIFY(!screen->hasError());
        QVERIFY(screen->buffering());
        QCOMPARE(m_player->opened.size(), 2);
        // A film resumes where it stopped, at the last reported 61.5 s, and not at the start
        // position of the request.
        QCOMPARE(m_player->opened.last().startSeconds, std::optional<double>(61.5));
        QCOMPARE(m_player->streamOptionsApplied, 1); // the options are not applied again
    }

    void liveFallsBackToM3u8ThenShowsTheError()
    {
        auto screen = makeScreen(liveRequest());
        QCOMPARE(screen->overlay()->aspectMode(), 1);
        QCOMPARE(screen->errorText(), u"Canal indisponível no momento."_s);
        screen->start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^erro: "_s));
        // The channel has not played yet, so the first failure leads to a second attempt with
        // ".m3u8" and not to the error panel.
        m_player->reportError(u"HTTP 503"_s);
        QVERIFY(!screen->hasError());
        QVERIFY(screen->recoveryFlags().m3u8Tried);
        QCOMPARE(m_player->opened.last().url, u"http://127.0.0.1:1/live/demo/demo/1003.m3u8"_s);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^erro: "_s));
        // The ".m3u8" attempt is spent, so this failure is final until retry().
        m_player->reportError(u"HTTP 503"_s);
        QVERIFY(screen->hasError());
        // A position for the retry to ignore: unlike a film, the channel must open without a start
        // time, and with its original URL again.
        m_player->reportPosition(50);
        screen->retry(); // a live channel starts afresh
        QCOMPARE(m_player->opened.size(), 3);
        QCOMPARE(m_player->opened.last().url, liveRequest().url);
        QCOMPARE(m_player->opened.last().startSeconds, std::nullopt);
    }

    void controlsHideOnlyWhilePlayingUndisturbed()
    {
        auto screen = makeScreen(movieRequest());
        screen->setTimerIntervals(50ms, 1200ms, 15s);
        screen->start();
        // Twice the 50 ms hide time, so the timer has run out and it was the page that kept the
        // controls up.
        QTest::qWait(100);
        QVERIFY(screen->overlay()->controlsVisible()); // still buffering
        m_player->reportPlayingSmoothly(10, 600);
        QTRY_VERIFY(!screen->overlay()->controlsVisible());
        screen->overlay()->pointerMoved();
        QVERIFY(screen->overlay()->controlsVisible());

        screen->menus()->show(Kind::Speed);
        // Opening a menu stops the timer; showControls() then tries to set the controls on their
        // way to hiding again.
        QVERIFY(!screen->overlay()->hideTimerActive());
        screen->overlay()->showControls();
        QTest::qWait(100);
        QVERIFY(screen->overlay()->controlsVisible()); // a menu is open
        screen->menus()->close();
        screen->seekBar()->dragTo(0.5);
        screen->overlay()->showControls();
        QTest::qWait(100);
        QVERIFY(screen->overlay()->controlsVisible()); // a drag is on
        // Ending the drag is enough for the controls to hide again; no pointer movement is needed.
        screen->seekBar()->endDrag();
        QTRY_VERIFY(!screen->overlay()->controlsVisible());

        screen->overlay()->pictureClicked(); // pauses and shows
        QVERIFY(!screen->playing());
        QTest::qWait(100);
        QVERIFY(screen->overlay()->controlsVisible());
    }

    void liveKeepsItsControls()
    {
        auto screen = makeScreen(liveRequest());
        screen->setTimerIntervals(50ms, 1200ms, 15s);
        screen->start();
        // A channel has no duration, so both numbers are 0; the controls must still hide once it
        // plays.
        m_player->reportPlayingSmoothly(0, 0);
        QTRY_VERIFY(!screen->overlay()->controlsVisible());
        // Buffering is what keeps the controls up after the click, as the channel goes on playing
        // and would otherwise hide them.
        m_player->reportBuffering(true);
        screen->overlay()->pictureClicked(); // shows, never pauses a channel
        QVERIFY(screen->playing());
        QTest::qWait(100);
        QVERIFY(screen->overlay()->controlsVisible());
    }

    void clicksCloseWhatIsOpenFirst()
    {
        auto screen = makeScreen(episodeRequest(u"12"_s), {.withSeries = true});
        screen->start();
        m_player->reportPlayingSmoothly(100, 1000);
        // The series arrives through an asynchronous task, so the button is waited for before the
        // panel can be opened.
        QTRY_VERIFY(screen->showEpisodesButton());
        screen->openEpisodes();
        QTRY_VERIFY(screen->episodesOpen());
        // Three clicks, each with one effect: the first closes the panel, the second the menu, and
        // the third, with nothing left open, pauses.
        screen->overlay()->pictureClicked();
        QVERIFY(!screen->episodesOpen());
        QVERIFY(screen->playing());
        screen->menus()->show(Kind::Audio);
        screen->overlay()->pictureClicked();
        QCOMPARE(screen->menus()->openMenu(), Kind::None);
        QVERIFY(screen->playing());
        screen->overlay()->pictureClicked();
        QVERIFY(!screen->playing());
    }

    void menusTracksAndSpeed()
    {
        auto screen = makeScreen(movieRequest());
        QAbstractItemModelTester menuTester(screen->menus()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        screen->start();
        QSignalSpy opened(screen->menus(), &PlayerMenus::openMenuChanged);
        screen->menus()->show(Kind::Subtitles);
        QCOMPARE(opened.count(), 1);
        QVERIFY(screen->menus()->model()->unavailable()); // no track list yet
        QCOMPARE(screen->menus()->model()->rowCount(), 0);

        // The list follows the tracks as they arrive.
        m_player->reportTracks(demoTracks());
        // No subtitle is chosen at first, which is why the off entry is the marked one below.
        m_player->reportCurrentTracks(demoTracks().audio.at(2), PlayerTrack::noTrack());
        QVERIFY(!screen->menus()->model()->unavailable());
        QCOMPARE(menuLabels(*screen), (QStringList{u"Desligadas"_s, u"Português · por"_s, u"English · eng"_s}));
        QCOMPARE(screen->menus()->model()->entries().at(0).marked, true);

        // Row 2 is track 4, as the off entry takes row 0. The audio menu has no such entry, so its
        // row 1 is track 2.
        screen->menus()->choose(2);
        QCOMPARE(screen->menus()->openMenu(), Kind::None);
        QCOMPARE(m_player->subtitleTrack().id, u"4"_s);
        QVERIFY(screen->subtitlesActive());
        screen->menus()->show(Kind::Subtitles);
        QVERIFY(screen->menus()->model()->entries().at(2).marked);
        screen->menus()->choose(0); // "Desligadas"
        QCOMPARE(m_player->subtitleTrack().id, u"no"_s);
        QVERIFY(!screen->subtitlesActive());

        screen->menus()->show(Kind::Audio);
        QCOMPARE(screen->menus()->model()->title(), u"Áudio"_s);
        QCOMPARE(menuLabels(*screen), (QStringList{u"por"_s, u"eng"_s}));
        screen->menus()->choose(7); // no such entry: the menu stays
        QCOMPARE(screen->menus()->openMenu(), Kind::Audio);
        screen->menus()->choose(1);
        QCOMPARE(m_player->audioTrack().id, u"2"_s);

        screen->menus()->show(Kind::Speed);
        QCOMPARE(screen->menus()->model()->rowCount(), 6);
        screen->menus()->choose(3);
        QCOMPARE(screen->menus()->rate(), 1.25);
        QCOMPARE(m_player->currentState().rate, 1.25);
        QCOMPARE(screen->menus()->speedButtonLabel(), u"1.25×"_s);
        screen->menus()->show(Kind::Speed);
        QVERIFY(screen->menus()->model()->entries().at(3).marked);
        screen->menus()->choose(2);
        QCOMPARE(screen->menus()->speedButtonLabel(), u"Velocidade"_s);
        // Choosing closed the menu, and that started the hide timer again.
        QVERIFY(screen->overlay()->hideTimerActive());
    }

    void aspectCycle()
    {
        auto screen = makeScreen(movieRequest());
        screen->setTimerIntervals(4500ms, 100ms, 15s);
        // What the picture gets at each step: the label, how it fits, and the forced ratio (0: none).
        QStringList seen;
        // Five steps are one full round of the modes, ending where it began.
        for (int i = 0; i < 5; ++i) {
            screen->overlay()->cycleAspect();
            seen << u"%1 fit=%2 ratio=%3"_s.arg(screen->overlay()->labelText()).arg(int(screen->overlay()->fitMode())).arg(screen->overlay()->forcedAspect(), 0, 'f', 4);
        }
        // Compared as text with four decimals, 1.7778 and 1.3333, which avoids exact
        // floating-point equality.
        const auto ratio = [](double r) { return QString::number(r, 'f', 4); };
        // "Preencher" and "Esticar" change how the picture fits and force no ratio. The two fixed
        // ratios keep the picture contained and force the ratio instead.
        QCOMPARE(seen, (QStringList{u"Preencher fit=%1 ratio=0.0000"_s.arg(int(VideoFit::Cover)),
                                    u"Esticar fit=%1 ratio=0.0000"_s.arg(int(VideoFit::Fill)),
                                    u"16:9 fit=%1 ratio="_s.arg(int(VideoFit::Contain)) + ratio(16.0 / 9.0),
                                    u"4:3 fit=%1 ratio="_s.arg(int(VideoFit::Contain)) + ratio(4.0 / 3.0),
                                    u"Original fit=%1 ratio=0.0000"_s.arg(int(VideoFit::Contain))}));
        QCOMPARE(screen->overlay()->aspectMode(), 0);
        screen->overlay()->setVolumeLevel(50);
        screen->overlay()->cycleAspect(); // the label place shows the newest of the two
        QCOMPARE(screen->overlay()->labelText(), u"Preencher"_s);
        QCOMPARE(screen->overlay()->fitMode(), VideoFit::Cover);
        QTRY_VERIFY(!screen->overlay()->labelVisible());
    }

    void skipIntro()
    {
        auto screen = makeScreen(movieRequest());
        screen->start();
        QSignalSpy offers(screen->seekBar(), &PlayerSeekBar::skipIntroOfferedChanged);
        // The offer begins at 15 s: 14.2 is too early, 15 is enough.
        m_player->reportPlayingSmoothly(14.2, 1000);
        QVERIFY(!screen->seekBar()->skipIntroOffered());
        m_player->reportPosition(15);
        QVERIFY(screen->seekBar()->skipIntroOffered());
        m_player->reportPosition(16);
        QCOMPARE(offers.count(), 1); // only when the offer flips

        // Setting 0 turns the feature off, and an open page follows the change at once.
        SkipIntroSetting::instance().apply(0);
        QVERIFY(!screen->seekBar()->skipIntroOffered());
        QCOMPARE(offers.count(), 2);
        SkipIntroSetting::instance().apply(45);
        QVERIFY(screen->seekBar()->skipIntroOffered());
        screen->seekBar()->skipIntro();
        // The jump starts from the current position: 16 s plus the 45 s just set is 61 s.
        QCOMPARE(m_player->seeks.last(), 61'000);
        QVERIFY(!screen->seekBar()->skipIntroOffered()); // once per page
        QVERIFY(screen->overlay()->controlsVisible());
    }

    void episodesAndNextEpisode()
    {
        // Stored ahead for the next episode. It returns twice below: as 70 / 1000 = 0.07 on the
        // card, and as the start position of 70 s.
        ProgressStore::instance().recordProgress(u"episodio:21"_s, u"Série"_s, u"x"_s, 70, 1000, std::nullopt, u"7"_s);
        auto screen = makeScreen(episodeRequest(u"12"_s), {.withSeries = true});
        QAbstractItemModelTester seasonsTester(screen->navigator()->seasons(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester cardsTester(screen->navigator()->cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(screen->titleLine(), u"Série Demo · T1 E2"_s);
        setFullScreen(true);
        screen->start();
        QTRY_VERIFY(screen->showEpisodesButton());
        QCOMPARE(screen->navigator()->season(), 1);
        QVERIFY(screen->hasNextEpisode());
        QCOMPARE(screen->nextEpisode()->id, u"21"_s); // last of season 1 leads to the first of season 2

        // Left open on purpose: openEpisodes() has to close it.
        screen->menus()->show(Kind::Audio);
        // 100 s is past the point where skipping the intro is offered, so the missing offer below
        // is due to the open panel.
        m_player->reportPlayingSmoothly(100, 1000);
        screen->openEpisodes();
        QTRY_VERIFY(screen->episodesOpen());
        QCOMPARE(screen->menus()->openMenu(), Kind::None);
        QVERIFY(!screen->seekBar()->skipIntroOffered());
        const SeasonChipModel *seasons = screen->navigator()->seasons();
        QCOMPARE(seasons->chips(), (QList<SeasonChip>{{1, true}, {2, false}, {3, false}}));
        const EpisodeCardModel *cards = screen->navigator()->cards();
        QCOMPARE(cards->rowCount(), 2);
        QCOMPARE(cards->cards().at(1).number, u"E02"_s);
        QVERIFY(cards->cards().at(1).playing);
        // The card reads the stored progress, so the current position has to be saved before the
        // cards are built: 100 / 1000 is 0.1.
        QCOMPARE(cards->cards().at(1).progress, 0.1); // saved as the panel opened
        // -1 stands for no stored progress, which keeps it apart from an episode stopped at its
        // beginning.
        QCOMPARE(cards->cards().at(0).progress, -1.0);

        // Season 3 chosen while season 2 is still loading wins.
        screen->navigator()->chooseSeason(2);
        // The chosen season changes at once, while season() waits until the stills are loaded, so
        // the old cards stay up in between.
        QCOMPARE(screen->navigator()->chosenSeason(), 2);
        QVERIFY(seasons->chips().at(1).chosen); // the chip shows at once
        QCOMPARE(screen->navigator()->season(), 1);
        // Well inside the 100 ms the stills take, so season 2 is still loading when season 3 is
        // chosen.
        QTest::qWait(30);
        screen->navigator()->chooseSeason(3);
        QTRY_COMPARE(screen->navigator()->season(), 3);
        // Long enough for any late result of season 2 to arrive. It must not replace season 3.
        QTest::qWait(150);
        QCOMPARE(screen->navigator()->season(), 3);
        QCOMPARE(cards->cards().at(0).id, u"31"_s);
        screen->navigator()->chooseSeason(2);
        QTRY_COMPARE(screen->navigator()->season(), 2);
        QCOMPARE(cards->cards().at(0).progress, 0.07);

        // Escape closes the panel first, then (no menu) leaves full screen, then closes the page.
        QSignalSpy closed(screen.get(), &PlayerScreenController::closeRequested);
        screen->overlay()->handleKey(Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!screen->episodesOpen());
        QVERIFY(screen->fullScreen());
        screen->menus()->show(Kind::Speed);
        // Backspace follows the same order as Escape: it closes the open menu and goes no further.
        screen->overlay()->handleKey(Qt::Key_Backspace, Qt::NoModifier);
        QCOMPARE(screen->menus()->openMenu(), Kind::None);
        QVERIFY(screen->fullScreen());
        screen->overlay()->handleKey(Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!screen->fullScreen());
        QCOMPARE(closed.count(), 0);

        setFullScreen(true);
        QSignalSpy replaced(screen.get(), &PlayerScreenController::replaceRequested);
        screen->chooseEpisodeCard(0); // a card of season 2
        QCOMPARE(replaced.count(), 1);
        const PlayerRequest next = replaced.constFirst().constFirst().value<PlayerRequest>();
        QCOMPARE(next.url, u"http://127.0.0.1:1/series/demo/demo/21.mkv"_s);
        QCOMPARE(next.subtitle, u"T2 E1"_s);
        QCOMPARE(next.progressKey, u"episodio:21"_s);
        // The new request resumes from the stored progress of the chosen episode.
        QCOMPARE(next.startSeconds, 70);
        QCOMPARE(next.cover, u"http://covers/series.jpg"_s);
        QCOMPARE(next.seriesId, u"700001"_s);
        QVERIFY(screen->exiting());
        screen.reset();
        // Destroying this screen must not switch full screen off, since another page is about to
        // take its place. destroyedWithoutClosingLeavesFullScreen() covers the opposite case.
        QVERIFY(m_fullScreen); // the next episode's page keeps full screen
    }

    void playingCardClosesThePanel()
    {
        auto screen = makeScreen(episodeRequest(u"12"_s), {.withSeries = true});
        screen->start();
        QTRY_VERIFY(screen->showEpisodesButton());
        screen->openEpisodes();
        QTRY_VERIFY(screen->episodesOpen());
        QSignalSpy replaced(screen.get(), &PlayerScreenController::replaceRequested);
        // Card 1 is episode 12, the one already playing, so there is nothing to replace and
        // choosing it just closes the panel.
        screen->chooseEpisodeCard(1);
        QVERIFY(!screen->episodesOpen());
        QCOMPARE(replaced.count(), 0);
        screen->chooseEpisodeCard(5); // no such card
        QCOMPARE(replaced.count(), 0);

        // "Próximo Episódio": the last of season 1 leads to the first of season 2.
        screen->playNextEpisode();
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.constFirst().constFirst().value<PlayerRequest>().progressKey, u"episodio:21"_s);
        QVERIFY(screen->exiting());
    }

    void seriesEdges_data()
    {
        QTest::addColumn<QString>("episodeId");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("episodesButton");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("season");
        QTest::addRow("last episode of the last season") << u"31"_s << false << true << false << 3;
        // The panel stays available for an unlisted episode and falls back to season 1, but
        // without a place in the list there is no next episode.
        QTest::addRow("an episode the series does not list") << u"99"_s << false << true << false << 1;
        // A failed lookup is not an error of the page: there is no button, no next episode, and
        // the season stays 0.
        QTest::addRow("series info failed") << u"12"_s << true << false << false << 0;
    }
    void seriesEdges()
    {
        QFETCH(QString, episodeId);
        QFETCH(bool, failing);
        QFETCH(bool, episodesButton);
        QFETCH(bool, next);
        QFETCH(int, season);
        auto screen = makeScreen(episodeRequest(episodeId), {.withSeries = !failing, .failingSeries = failing});
        QSignalSpy episodes(screen.get(), &PlayerScreenController::episodesChanged);
        screen->start();
        if (!failing)
            QTRY_COMPARE(episodes.count(), 1);
        // The failing row has no signal to wait for, so a short turn of the event loop has to do.
        QTest::qWait(10);
        QCOMPARE(screen->showEpisodesButton(), episodesButton);
        QCOMPARE(screen->hasNextEpisode(), next);
        QCOMPARE(screen->navigator()->season(), season);
    }

    void liveQualityChoice()
    {
        const auto channel = [](const char *id, const char *name) {
            return CatalogItem(CatalogKind::canais, QString::fromLatin1(id), QString::fromUtf8(name), std::nullopt);
        };
        PlayerRequest request = liveRequest(u"http://127.0.0.1:1/live/a/b/1001.ts"_s);
        request.channel = channel("1001", "Globo HD");
        request.qualityVariants = {{channel("1002", "Globo FHD"), u"FHD"_s, 3}, {channel("1001", "Globo HD"), u"HD"_s, 2}};
        QStringList chosen;
        request.onQualityChosen = [&chosen](const QualityVariant &variant) { chosen << variant.item.id(); };

        auto screen = makeScreen(request);
        // The variant selected at the start is the one whose id equals that of the request's
        // channel, not the first in the list.
        QCOMPARE(screen->live()->selectedVariantId(), u"1001"_s);
        QCOMPARE(screen->live()->qualityOptions()->options(),
                 (QList<QualityOption>{{u"FHD"_s, u"1002"_s}, {u"HD"_s, u"1001"_s}}));
        screen->live()->chooseVariant(u"1002"_s);
        QCOMPARE(screen->live()->selectedVariantId(), u"1002"_s);
        // An unknown id must leave the selection alone and must not call the callback, so chosen
        // still has a single entry.
        screen->live()->chooseVariant(u"999"_s); // not one of the choices
        QCOMPARE(screen->live()->selectedVariantId(), u"1002"_s);
        QCOMPARE(chosen, QStringList{u"1002"_s});

        request.onQualityChosen = nullptr; // no action to take the choice: none shown
        QCOMPARE(makeScreen(request)->live()->qualityOptions()->rowCount(), 0);
        request.onQualityChosen = [](const QualityVariant &) {};
        request.qualityVariants.removeLast(); // one variant: nothing to choose
        QCOMPARE(makeScreen(request)->live()->qualityOptions()->rowCount(), 0);
    }

    void handedOverPlayerFromTheLiveScreen()
    {
        FakeMediaPlayer preview;
        // Reported before any screen exists, so the page cannot learn it from signals; it has to
        // read the player's present state when it takes over.
        preview.reportPlayingSmoothly(12, 0);
        preview.reportTracks(demoTracks());
        PlayerRequest request = liveRequest();
        request.fromLiveScreen = true;
        request.handedPlayer = &preview;
        setFullScreen(true);

        auto screen = makeScreen(request);
        screen->start();
        QVERIFY(screen->handedOver());
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(screen->player(), static_cast<AbstractMediaPlayer *>(&preview));
        QVERIFY(m_player.isNull()); // no player of its own
        QVERIFY(preview.opened.isEmpty());
        QVERIFY(screen->playing());
        QVERIFY(!screen->buffering());
        QCOMPARE(screen->tracks(), demoTracks());

        QSignalSpy closed(screen.get(), &PlayerScreenController::closeRequested);
        // One Escape both closes the page and leaves full screen. On a page that was not handed
        // over, the first Escape leaves full screen and the page stays open.
        screen->overlay()->handleKey(Qt::Key_Escape, Qt::NoModifier); // the live screen is the way out of full screen
        QCOMPARE(closed.count(), 1);
        QVERIFY(!screen->fullScreen());
        screen->overlay()->handleKey(Qt::Key_F11, Qt::NoModifier);
        QCOMPARE(closed.count(), 1); // closing twice does nothing
        screen.reset();
        // The handed player belongs to the live screen, so the page must neither dispose nor
        // delete it.
        QVERIFY(!preview.isDisposed()); // the preview plays on

        // The pointer in the request is still valid here; it is the disposed state that the page
        // has to notice.
        preview.dispose(); // a preview already gone: the page plays on its own player
        auto own = makeScreen(request);
        own->start();
        QVERIFY(!own->handedOver());
        QVERIFY(!m_player.isNull());
        QCOMPARE(m_player->opened.size(), 1);
    }

    void destroyedWithoutClosingLeavesFullScreen()
    {
        auto screen = makeScreen(movieRequest());
        screen->start();
        setFullScreen(true);
        // The page goes without closePlayer() or a replacement, so its destruction has to give the
        // window back.
        screen.reset();
        QVERIFY(!m_fullScreen);
    }

    void zappingThroughTheLiveList_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        // From row 0 a step up wraps to the last of three channels, row 2.
        QTest::addRow("up: the channel above, round the top") << int(Qt::Key_Up) << 2;
        QTest::addRow("page up") << int(Qt::Key_PageUp) << 2;
        QTest::addRow("down: the channel below") << int(Qt::Key_Down) << 1;
        QTest::addRow("page down") << int(Qt::Key_PageDown) << 1;
    }
    void zappingThroughTheLiveList()
    {
        QFETCH(int, key);
        QFETCH(int, row);
        FakeMediaPlayer preview;
        preview.reportPlayingSmoothly(30, 0);
        FakeChannelSwitcher switcher(&preview, {u"Canal 0"_s, u"Canal 1"_s, u"Canal 2"_s});
        PlayerRequest request = liveRequest(u"http://127.0.0.1:1/live/demo/demo/2000.ts"_s);
        request.title = u"Canal 0"_s;
        request.fromLiveScreen = true;
        request.handedPlayer = &preview;
        request.channelSwitcher = &switcher;
        auto screen = makeScreen(request);
        screen->setTimerIntervals(20ms, 20ms, 15s);
        screen->start();
        QVERIFY(screen->canGoNext() && screen->canGoPrevious());
        // An error on the old channel, then a zap: the new channel starts clean.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^erro: "_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^erro: "_s));
        // The first error uses up the ".m3u8" attempt and the second brings the error panel, so
        // the zap has both to clear.
        preview.reportError(u"tcp: Connection refused"_s);
        preview.reportError(u"tcp: Connection refused"_s);
        QVERIFY(screen->hasError());

        QSignalSpy requestChanged(screen.get(), &PlayerScreenController::requestChanged);
        QVERIFY(screen->overlay()->handlesKey(key, Qt::NoModifier));
        QVERIFY(screen->overlay()->handleKey(key, Qt::NoModifier));
        QCOMPARE(switcher.row, row);
        QCOMPARE(screen->request().title, u"Canal %1"_s.arg(row));
        QCOMPARE(screen->request().channelId(), QString::number(2000 + row));
        QCOMPARE(screen->request().url, u"http://127.0.0.1:1/live/demo/demo/%1.ts"_s.arg(2000 + row));
        QVERIFY(screen->request().handedPlayer == &preview); // the same player and way back
        QVERIFY(screen->request().fromLiveScreen);
        // Title, channel and URL change together under one signal.
        QCOMPARE(requestChanged.count(), 1);
        QVERIFY(!screen->hasError());
        QVERIFY(!screen->recoveryFlags().m3u8Tried);
        QVERIFY(screen->overlay()->controlsVisible()); // the name and the guide show
        QCOMPARE(screen->overlay()->volume(), 100);    // no volume change on a zapping page
        QCOMPARE(preview.opened.size(), 2); // the ".m3u8" retry, then the zap

        // Media keys take the same way.
        screen->goNext();
        // The step counts from the channel just reached: after going up to row 2, the next one
        // wraps to 0.
        QCOMPARE(switcher.row, (row + 1) % 3);
        screen->goPrevious();
        QCOMPARE(switcher.row, row);

        // A list of one channel: Up/Down go back to the volume.
        QSignalSpy navigation(screen.get(), &PlayerScreenController::navigationChanged);
        switcher.setNames({u"Único"_s});
        QCOMPARE(navigation.count(), 1);
        QVERIFY(!screen->canGoNext());
        // Page Down has no second meaning, so it is refused now, while Down falls back to the
        // volume: 100 - 5 is 95.
        QVERIFY(!screen->overlay()->handlesKey(Qt::Key_PageDown, Qt::NoModifier));
        screen->overlay()->handleKey(Qt::Key_Down, Qt::NoModifier);
        QCOMPARE(screen->overlay()->volume(), 95);
    }

    void noZappingWithoutTheListsPlayer()
    {
        // A live channel opened elsewhere (own player, no list): Up/Down are the volume.
        auto screen = makeScreen(liveRequest());
        screen->start();
        QVERIFY(!screen->canGoNext() && !screen->canGoPrevious());
        QVERIFY(!screen->overlay()->handlesKey(Qt::Key_PageUp, Qt::NoModifier));
        screen->overlay()->handleKey(Qt::Key_Up, Qt::NoModifier);
        screen->overlay()->handleKey(Qt::Key_Down, Qt::NoModifier);
        screen->overlay()->handleKey(Qt::Key_Down, Qt::NoModifier);
        // Up at 100 has no room to go, then two steps down give 90.
        QCOMPARE(screen->overlay()->volume(), 90);

        // A switcher whose player went away: the page plays its own player and does not zap.
        FakeMediaPlayer gone;
        gone.dispose();
        FakeChannelSwitcher switcher(&gone, {u"A"_s, u"B"_s});
        PlayerRequest request = liveRequest();
        request.fromLiveScreen = true;
        request.handedPlayer = &gone;
        request.channelSwitcher = &switcher;
        auto own = makeScreen(request);
        own->start();
        QVERIFY(!own->canGoNext());
        // Called directly, past the keys and canGoNext(), it must still refuse: row stays 0.
        own->live()->switchChannel(1);
        QCOMPARE(switcher.row, 0);
    }

    void previousAndNextEpisode()
    {
        auto screen = makeScreen(episodeRequest(u"12"_s), {.withSeries = true});
        screen->start();
        QTRY_VERIFY(screen->canGoNext());
        QVERIFY(screen->canGoPrevious());
        QSignalSpy replaced(screen.get(), &PlayerScreenController::replaceRequested);
        screen->goPrevious();
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.constFirst().constFirst().value<PlayerRequest>().progressKey, u"episodio:11"_s);
        // Once a replacement has been asked for, both directions are off, so a repeated key cannot
        // ask for a second page.
        QVERIFY(!screen->canGoNext()); // the page is on its way out
        screen->goNext();
        QCOMPARE(replaced.size(), 1);

        auto first = makeScreen(episodeRequest(u"11"_s), {.withSeries = true});
        first->start();
        QTRY_VERIFY(first->canGoNext());
        QVERIFY(!first->canGoPrevious());
        auto movie = makeScreen(movieRequest());
        movie->start();
        QVERIFY(!movie->canGoNext() && !movie->canGoPrevious());
    }

    void droppedLiveStreamComesBack_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addRow("connection reset") << u"tcp: Connection reset by peer"_s;
        QTest::addRow("server closed it: an early end") << u"stream ended early at 12.0 s of 12.0 s"_s;
        // An empty text means that no error is reported at all: the position just stops moving,
        // and the stall time has to find it.
        QTest::addRow("stalled") << QString();
    }
    void droppedLiveStreamComesBack()
    {
        QFETCH(QString, drop);
        auto screen = makeScreen(liveRequest());
        screen->start();
        // The reconnector is found through the player, so it can be fetched once start() has made
        // one.
        LiveReconnector *reconnect = LiveReconnector::of(m_player);
        // Short times, so the test can run on the real clock. The 200 ms stall is what triggers
        // the third data row.
        reconnect->setTiming({.firstDelay = 30ms, .maxDelay = 120ms, .giveUp = 10s, .stall = 200ms});
        QVERIFY(m_player->opened.constFirst().live);
        m_player->reportPlayingSmoothly(1, 0);
        // The position has to move forward once for the stream to count as played. Without that,
        // an error would take the ".m3u8" path of a channel that never started.
        m_player->reportPosition(2);
        QVERIFY(reconnect->played());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^live stream dropped"_s));
        if (!drop.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^erro: "_s));
            m_player->reportError(drop);
        }
        // Waited for, because a stall is noticed after its 200 ms, while a reported error acts at
        // once.
        QTRY_VERIFY(screen->live()->reconnecting());
        QVERIFY(!screen->hasError());
        // What the dropped stream had buffered still plays on for a moment: that is not a comeback.
        m_player->reportPosition(2.5);
        QVERIFY(screen->live()->reconnecting());
        QTRY_COMPARE(m_player->opened.size(), 2);
        QCOMPARE(m_player->opened.constLast().url, liveRequest().url); // the same channel, not ".m3u8"
        QVERIFY(m_player->opened.constLast().live);
        QVERIFY(!screen->recoveryFlags().m3u8Tried);

        // A failed open setting the position back is no progress; moving forward is. (Under load
        // the reopen may already have come before the buffered tail above was reported.)
        m_player->reportPosition(0);
        m_player->reportBuffering(false);
        QVERIFY(screen->live()->reconnecting());
        // Forward movement after the reset to 0 is the sign of a picture, and it ends the
        // reconnecting state.
        m_player->reportPosition(0.4);
        QVERIFY(!screen->live()->reconnecting());
        // Back on the picture, but not yet for good: that takes sustained play.
        QCOMPARE(reconnect->attempts(), 1);

        // A paused live stream does not move, and is not stalled, however long it stays paused.
        m_player->reportPlaying(false);
        // An hour is far beyond the 200 ms stall time, so the pause alone must be what prevents a
        // reopen.
        runAnHourLater(reconnect);
        QCOMPARE(m_player->opened.size(), 2);
        QVERIFY(!screen->live()->reconnecting());
    }

    void liveStreamThatStaysDownEndsInTheErrorPanel()
    {
        auto screen = makeScreen(liveRequest());
        screen->start();
        LiveReconnector *reconnect = LiveReconnector::of(m_player);
        // The stall time is longer than the whole run, so the reopens come from errors and not
        // from stalls.
        reconnect->setTiming({.firstDelay = 40ms, .maxDelay = 160ms, .giveUp = 900ms, .stall = 10s});
        m_player->reportPlayingSmoothly(1, 0);
        m_player->reportPosition(2);

        // Every reopen fails at once; the reopens come further and further apart, at most 160 ms.
        QList<qint64> openedAt;
        QElapsedTimer clock;
        clock.start();
        connect(m_player, &AbstractMediaPlayer::bufferingChanged, this, [&] {
            // An open switches buffering on, so these times are those of the reopens; the switch
            // back is not recorded.
            if (m_player->buffering())
                openedAt << clock.elapsed();
            // The error is put off to the next turn of the event loop, so it does not arrive while
            // the open that raised the signal is still running.
            QTimer::singleShot(0, m_player, [this] { m_player->reportError(u"tcp: Connection refused"_s); });
        });
        QSignalSpy gaveUp(reconnect, &LiveReconnector::gaveUpWith);
        m_player->reportError(u"tcp: Connection reset by peer"_s);
        QVERIFY(screen->live()->reconnecting());
        QTRY_VERIFY_WITH_TIMEOUT(screen->hasError(), 5000);
        QCOMPARE(gaveUp.size(), 1);
        QVERIFY(!screen->live()->reconnecting());
        QCOMPARE(screen->errorText(), u"Canal indisponível no momento."_s);
        // 40, 80, 160, 160 … ms: back-off doubling up to its cap.
        QVERIFY2(openedAt.size() >= 4, qPrintable(QString::number(openedAt.size())));
        // Gap i lies between two reopens, so the first 40 ms wait is not in the list. For i = 1
        // the limit is min(80, 160) × 94 / 100 = 75 ms, and from i = 2 on it is 150 ms.
        for (qsizetype i = 1; i < openedAt.size(); ++i) {
            const qint64 gap = openedAt.at(i) - openedAt.at(i - 1);
            // (coarse timers may fire up to 5 % early)
            QVERIFY2(gap >= std::min<qint64>(40 << i, 160) * 94 / 100, qPrintable(u"reopen %1 after %2 ms"_s.arg(i).arg(gap)));
        }
        const qsizetype opens = m_player->opened.size();
        // Even with the deadlines long past, a reconnector that gave up must stay quiet until
        // retry().
        runAnHourLater(reconnect); // given up: nothing more is opened
        QCOMPARE(m_player->opened.size(), opens);

        // "Tentar de novo" starts the channel afresh and watches it again.
        screen->retry();
        QVERIFY(!screen->hasError());
        QVERIFY(reconnect->watching() && !reconnect->gaveUp());
    }

    void streamThatKeepsDroppingBacksOffAndGivesUp_data()
    {
        // How long each reopened connection plays before the provider ends it.
        QTest::addColumn<double>("playsSeconds");
        QTest::addRow("a second (connection-limit kick)") << 1.0;
        QTest::addRow("nine seconds") << 9.0;
    }
    void streamThatKeepsDroppingBacksOffAndGivesUp()
    {
        QFETCH(double, playsSeconds);
        auto screen = makeScreen(liveRequest());
        screen->start();
        LiveReconnector *reconnect = LiveReconnector::of(m_player);
        // A hand-driven clock: time passes just when advance() says so, which lets minutes of
        // reconnecting run without waiting.
        std::chrono::milliseconds now{1'000'000};
        reconnect->setClock([&now] { return now; });
        reconnect->setTiming({}); // the program's own times: 1 s … 30 s, 10 s to be back, 2 minutes
        // The clock has to move first, as runDue() compares its deadlines with it.
        const auto advance = [&](std::chrono::milliseconds by) {
            now += by;
            reconnect->runDue();
        };
        m_player->reportPlayingSmoothly(1, 0);
        m_player->reportPosition(2);
        QVERIFY(reconnect->played());

        // Each connection plays `playsSeconds`, then drops; a minute of that every time.
        QList<std::chrono::milliseconds> reopenedAt;
        m_player->reportError(u"tcp: Connection reset by peer"_s);
        // The two minutes until giving up count from here and are not restarted by the short plays
        // in between.
        const std::chrono::milliseconds firstDrop = now;
        // The ten-minute limit ends the loop if the page never gives up; the check for the error
        // after it then fails.
        while (!screen->hasError() && now - firstDrop < 10min) {
            const qsizetype opens = m_player->opened.size();
            advance(100ms);
            // Nothing was reopened in this step, so the back-off is still running.
            if (m_player->opened.size() == opens)
                continue;
            reopenedAt << now;
            m_player->reportBuffering(false);
            // One step per 100 ms of play, with clock and position moving together. The extra 0.01
            // keeps rounding in the repeated additions from losing the last step.
            for (double played = 0.1; played <= playsSeconds + 0.01; played += 0.1) {
                advance(100ms);
                m_player->reportPosition(played);
            }
            // Moving again ends the reconnecting state at once, but neither one second nor nine is
            // enough to reset the back-off.
            QVERIFY(!screen->live()->reconnecting());
            m_player->reportError(u"tcp: Connection reset by peer"_s);
        }
        QVERIFY(screen->hasError());
        QCOMPARE(screen->errorText(), u"Canal indisponível no momento."_s);
        QVERIFY(!screen->live()->reconnecting());
        // Two minutes after the first drop, at most one back-off later.
        QVERIFY(now - firstDrop >= 120s && now - firstDrop <= 120s + 30s + 10s);

        // The reopen times in milliseconds after the first drop, printed when one of the checks
        // below fails.
        QString line;
        for (std::chrono::milliseconds at : std::as_const(reopenedAt))
            line += u" "_s + QString::number((at - firstDrop).count());
        // The reopens fall off: 1, 2, 4, 8, 16, 30, 30 s after each drop, never a reset in between;
        // and never more than 6 within a minute.
        for (qsizetype i = 1; i < reopenedAt.size(); ++i) {
            // Gap i must be at least the doubled wait: 2 s for i = 1, 16 s for i = 4, and 32 s cut
            // to 30 s from i = 5. The inner minimum keeps the shift small for long lists.
            const auto backOff = std::min<std::chrono::milliseconds>(1s * (1 << std::min<qsizetype>(i, 5)), 30s);
            QVERIFY2(reopenedAt.at(i) - reopenedAt.at(i - 1) >= backOff, qPrintable(line));
        }
        // If any reopen and the sixth after it are at least 60 s apart, no shorter span can hold
        // seven.
        for (qsizetype i = 6; i < reopenedAt.size(); ++i)
            QVERIFY2(reopenedAt.at(i) - reopenedAt.at(i - 6) >= 60s, qPrintable(line));
        // With one second of play, the reopens come at about 1, 4, 9, 18, 35 and 66 s. Longer
        // plays leave time for fewer, hence a range.
        QVERIFY2(reopenedAt.size() >= 5 && reopenedAt.size() <= 10, qPrintable(line));
        // Given up: nothing more is opened.
        const qsizetype opens = m_player->opened.size();
        advance(5min);
        QCOMPARE(m_player->opened.size(), opens);
    }

    void sustainedPlayResetsTheBackOff()
    {
        auto screen = makeScreen(liveRequest());
        screen->start();
        LiveReconnector *reconnect = LiveReconnector::of(m_player);
        std::chrono::milliseconds now{1'000'000};
        reconnect->setClock([&now] { return now; });
        reconnect->setTiming({});
        m_player->reportPlayingSmoothly(1, 0);
        m_player->reportPosition(2);
        // Drops every 12 s of play, for ten minutes: each time back for good, reopened after 1 s, and
        // the page never gives up.
        for (int drop = 0; drop < 50; ++drop) {
            m_player->reportError(u"tcp: Connection reset by peer"_s);
            QVERIFY(screen->live()->reconnecting());
            const qsizetype opens = m_player->opened.size();
            // One millisecond short of the 1 s first delay: nothing may open yet, and the next
            // millisecond must open exactly one stream. This shows that the wait is back at its
            // start after each drop.
            now += 999ms;
            reconnect->runDue();
            QCOMPARE(m_player->opened.size(), opens);
            now += 1ms;
            reconnect->runDue();
            QCOMPARE(m_player->opened.size(), opens + 1);
            m_player->reportBuffering(false);
            // 120 steps of 100 ms are 12 s of play, more than the 10 s it takes to be back for
            // good.
            for (int tenth = 1; tenth <= 120; ++tenth) {
                now += 100ms;
                reconnect->runDue();
                m_player->reportPosition(tenth / 10.0);
            }
            // Being back for good clears the attempts, and with them the doubled wait.
            QCOMPARE(reconnect->attempts(), 0);
        }
        // Fifty rounds of about 13 s last far longer than the two minutes for giving up, so that
        // limit must start anew after each recovery.
        QVERIFY(!screen->hasError());
    }

    void fullScreenKeys()
    {
        auto screen = makeScreen(movieRequest());
        screen->start();
        screen->overlay()->handleKey(Qt::Key_F11, Qt::NoModifier);
        QVERIFY(screen->fullScreen());
        screen->overlay()->handleKey(Qt::Key_F, Qt::NoModifier);
        QVERIFY(!screen->fullScreen());
        // No click comes before this one, so it just switches full screen.
        screen->overlay()->pictureDoubleClicked();
        QVERIFY(screen->fullScreen());
        screen->toggleFullScreen();
        QVERIFY(!screen->fullScreen());

        QSignalSpy closed(screen.get(), &PlayerScreenController::closeRequested);
        setFullScreen(true);
        // Closing asks for the page to go and leaves full screen by itself; the second call finds
        // the page already exiting.
        screen->closePlayer();
        screen->closePlayer(); // closing twice does nothing
        QCOMPARE(closed.count(), 1);
        QVERIFY(!screen->fullScreen());
        QVERIFY(screen->exiting());
    }
};

int main(int argc, char **argv)
{
    // The application object comes first and outlives the tests, because the timers and waits in
    // them need its event loop.
    QGuiApplication app(argc, argv);
    TestPlayerScreenController test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_screen_controller.moc"
