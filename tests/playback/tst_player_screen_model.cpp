/*
 * Runs PlayerScreenModel with a real player against a local demo server and checks the page's
 * behaviour through its public state: seeking, volume, menus, aspect, episodes, error recovery and
 * full screen. A test usually builds a PlayerRequest, gets a wired model from makeModel(), may
 * shorten its timers, then calls start() and drives it with keys or direct calls. The player
 * answers asynchronously, so what comes from it is polled with QTRY macros, while what the model
 * sets itself is checked at once. The server runs for the whole test case; the data home, injected
 * faults, skip setting and full-screen flag are renewed around each test.
 */
#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "TempDataHome.h"

#include "core/AppEntry.h"
#include "library/ProgressStore.h"
#include "playback/PlayerScreenModel.h"
#include "playback/PlayerText.h"
#include "settings/SkipIntroSetting.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The "mkv" extension matters: episodesAndNextEpisode expects the next episode's address to end in
// the id and this extension, "21.mkv". The title uses only the number within the season, so 11, 21
// and 31 share one title and must be told apart by id.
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
    // The list is shaped for the edges of "next episode": 12 ends season 1, so its next one is in
    // another season, and 31 ends the whole series, so it has none.
    info.episodes = {episode(u"11"_s, 1, 1), episode(u"12"_s, 1, 2), episode(u"21"_s, 2, 1), episode(u"31"_s, 3, 1)};
    return info;
}

} // namespace

// The player page's rules, driven without a window against the demo server (players without a
// surface still decode and report positions).
class TestPlayerScreenModel : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    // Held by pointer so init() can create one for each test and cleanup() can destroy it; a plain
    // member would last for the whole test case.
    std::unique_ptr<TempDataHome> m_home;
    /// The window's full-screen state, as the shell keeps it and the page binds it.
    bool m_fullScreen = false;

    // Plays the shell's part: the flag and the model change together, as a binding would keep
    // them. The flag belongs to the test and outlives the model, so full screen can still be
    // checked after the page is gone.
    void setFullScreen(PlayerScreenModel *model, bool on)
    {
        m_fullScreen = on;
        model->setFullScreen(on);
    }

    // User, password and address are the same ones the tests put in their stream URLs, and the
    // next-episode address in episodesAndNextEpisode is expected to carry them too.
    ServerCredentials account() const
    {
        nlohmann::ordered_json object = {{"username", "demo"}, {"password", "demo"},
                                         {"server_url", m_server.providerUrl().toStdString()}};
        return ServerCredentials(object);
    }
    // The default id is a movie that plays; the error tests pass "1", which the server does not
    // have. streamDyingMidPlay cuts the last three characters to swap the extension, so the
    // address must keep ending in a three-letter one.
    QString movieUrl(const QString &id = u"100001"_s) const
    {
        return m_server.providerUrl() + u"/movie/demo/demo/"_s + id + u".mkv"_s;
    }

    // Returns a model that is wired but not started, so a caller can still change timer intervals,
    // set full screen or look at the initial state. Without withSeries the seriesInfo dependency
    // stays unset.
    std::unique_ptr<PlayerScreenModel> makeModel(const PlayerRequest &request, bool withSeries = false)
    {
        auto model = std::make_unique<PlayerScreenModel>();
        PlayerScreenModel::Dependencies deps;
        const ServerCredentials credentials = account();
        // The credentials are captured by value, because the model calls this after makeModel()
        // has returned and its locals are gone.
        deps.credentials = [credentials]() -> std::optional<ServerCredentials> { return credentials; };
        if (withSeries) {
            // The series id is ignored and the task finishes without suspending, so the episode
            // list comes from fakeSeries() whatever the request names, with no server call.
            deps.seriesInfo = [](QString) -> QCoro::Task<SeriesInfo> { co_return fakeSeries(); };
        }
        // Stills "load" for 100 ms, so overlapping season choices can be told apart.
        deps.warmUpStills = [](QStringList, std::chrono::milliseconds, QPointer<QObject>) -> QCoro::Task<void> {
            // The timer is a local of the coroutine, so it lives in the coroutine's frame and
            // survives the suspension. It needs a running event loop to fire, which the QTRY
            // macros and qWait() provide.
            QTimer timer;
            timer.start(100ms);
            co_await timer;
        };
        model->setDependencies(std::move(deps));
        model->setRequest(request);
        // Passes on the flag as it stands now, so a test that wants the page to open in full
        // screen sets m_fullScreen before calling makeModel().
        model->setFullScreen(m_fullScreen);
        // The model only asks for a switch; this connection carries it out and reports the new
        // state back. The model is also the context object, so the connection ends with it and the
        // raw pointer in the lambda is not used after the model is destroyed.
        connect(model.get(), &PlayerScreenModel::fullScreenSwitchRequested, model.get(),
                [this, m = model.get()](bool on) { setFullScreen(m, on); });
        return model;
    }

    // The progress key is the one progressIsRecordedWhilePlaying puts in the store beforehand, so
    // the page and that entry meet under the same key.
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
    // When this check fails QtTest runs none of the test functions, so a server that did not start
    // gives one clear message instead of a timeout in each test.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        m_fullScreen = false;
        // The setting is a singleton that outlives a test, and skipIntro() changes it to 0 and 45,
        // so a known value is put back before each test.
        SkipIntroSetting::instance().apply(30);
    }
    void cleanup()
    {
        // Faults added without "times" would go on hitting the tests that follow. QtTest calls
        // cleanup() after a failed test too, and by then the test's local models are destroyed, so
        // their save on closing still happens with the data home in place.
        DemoControl::clearFaults(m_server.providerUrl());
        m_home.reset();
    }

    void initialState()
    {
        // Neither model here is started, so what is checked follows from construction and the
        // request alone. A live page begins at aspect mode 1 and a movie at 0; aspectCycle shows
        // that one step from 0 gives "Preencher".
        auto live = makeModel([] {
            PlayerRequest r;
            r.isLive = true;
            r.url = u"http://127.0.0.1:1/live/a/b/1.ts"_s;
            return r;
        }());
        QCOMPARE(live->aspectMode(), 1);
        QCOMPARE(live->errorText(), u"Canal indisponível no momento."_s);
        auto movie = makeModel(movieRequest());
        QCOMPARE(movie->aspectMode(), 0);
        QCOMPARE(movie->playing(), false);
        QCOMPARE(movie->buffering(), true);
        QCOMPARE(movie->volume(), 100);
        QCOMPARE(movie->controlsVisible(), true);
        QCOMPARE(movie->rate(), 1.0);
        // The text follows from the kind of request and can be read with no error present; whether
        // there is an error is told by hasError().
        QCOMPARE(movie->errorText(), u"Não foi possível reproduzir agora."_s);
        QCOMPARE(movie->speedButtonLabel(), u"Velocidade"_s);
        QCOMPARE(movie->tracks().subtitle, PlayerTrack::pseudoTracks());
    }

    void liveQualityChoice()
    {
        const auto channel = [](const char *id, const char *name) {
            return CatalogItem(CatalogKind::canais, QString::fromLatin1(id), QString::fromUtf8(name), std::nullopt);
        };
        PlayerRequest request;
        request.isLive = true;
        request.url = u"http://127.0.0.1:1/live/a/b/1001.ts"_s;
        request.channel = channel("1001", "Globo HD");
        request.qualityVariants = {{channel("1002", "Globo FHD"), u"FHD"_s, 3}, {channel("1001", "Globo HD"), u"HD"_s, 2}};
        QStringList chosen;
        // The callback writes to a local by reference, so that list has to be declared before the
        // model and so be destroyed after it.
        request.onQualityChosen = [&chosen](const QualityVariant &variant) { chosen << variant.item.id(); };

        auto model = makeModel(request);
        // The selection comes from request.channel, 1001, and not from the first choice in the
        // list, which is 1002.
        QCOMPARE(model->selectedVariantId(), u"1001"_s);
        const QVariantList options = model->qualityOptions();
        QCOMPARE(options.size(), 2);
        QCOMPARE(options[0].toMap().value(u"label"_s).toString(), u"FHD"_s);
        QCOMPARE(options[0].toMap().value(u"value"_s).toString(), u"1002"_s);

        model->chooseVariant(u"1002"_s);
        QCOMPARE(model->selectedVariantId(), u"1002"_s);
        model->chooseVariant(u"999"_s); // not one of the choices
        QCOMPARE(model->selectedVariantId(), u"1002"_s);
        // Two choices were made but one was reported: an id outside the variants neither moves the
        // selection nor reaches the callback.
        QCOMPARE(chosen, QStringList{u"1002"_s});

        // One variant, or no action to take the choice: no choices shown.
        request.onQualityChosen = nullptr;
        QVERIFY(makeModel(request)->qualityOptions().isEmpty());
        // The callback is put back before a variant is dropped, so the second check depends on the
        // count alone: two variants less one leaves a single one.
        request.onQualityChosen = [](const QualityVariant &) {};
        request.qualityVariants.removeLast();
        QVERIFY(makeModel(request)->qualityOptions().isEmpty());
    }

    void startsAtTheRequestedPositionAndSeeksInSteps()
    {
        auto model = makeModel(movieRequest(90));
        model->start();
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && model->position() >= 90, 15000);
        // The movie plays on while the condition is polled, so the position may already be past
        // 90; the upper bound still shows that playback began near the requested second.
        QVERIFY(model->position() < 96);
        QTRY_VERIFY(model->duration() > 149);
        QCOMPARE(model->durationText(), u"02:30"_s);

        // Paused first, so the position stands still and the comparisons below depend only on the
        // seeks.
        model->togglePlayPause();
        QTRY_VERIFY(!model->playing());
        // The player takes milliseconds and the model reports seconds: 4'000 becomes 4. A step is
        // 10 s, so Left from 4 would give -6 and stops at 0, and Right from there gives 10. The
        // keypad flag on the second key must not count as a held modifier, since Qt also sets it
        // for arrow keys on some platforms.
        model->player()->seek(4'000);
        QTRY_VERIFY(qAbs(model->position() - 4) < 0.5);
        QVERIFY(model->handleKey(Qt::Key_Left, Qt::NoModifier));
        QTRY_COMPARE(model->position(), 0.0);
        QVERIFY(model->handleKey(Qt::Key_Right, Qt::KeypadModifier));
        QTRY_VERIFY(qAbs(model->position() - 10) < 0.5);
        // Keys with Ctrl, Shift, Alt or Meta held do nothing.
        QVERIFY(!model->handleKey(Qt::Key_Right, Qt::ControlModifier));
        QVERIFY(!model->handleKey(Qt::Key_Space, Qt::ShiftModifier));
    }

    void startFromTheBeginning()
    {
        auto model = makeModel(movieRequest(0));
        model->start();
        // A position above 0.2 shows that the picture is moving, not merely that the file has
        // opened at zero.
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && model->position() > 0.2, 15000);
        QVERIFY(model->position() < 5);
    }

    void volumeAndMute()
    {
        auto model = makeModel(movieRequest());
        model->start();
        MediaPlayer *player = model->player();
        // Levels are held within 0 to 100, so 150 becomes 100. A wheel event moves the level by 5:
        // 100, then 95, then 90.
        model->setVolumeLevel(150);
        QCOMPARE(model->volume(), 100);
        model->wheel(-120);
        QCOMPARE(model->volume(), 95);
        model->wheel(0); // zero counts as down
        QCOMPARE(model->volume(), 90);
        QCOMPARE(model->labelText(), u"Volume 90%"_s);
        QVERIFY(model->labelVisible());
        QTRY_COMPARE(player->currentState().volume, 90.0);

        // Muting sends 0 to the player but the model remembers its level, which is why unmuting
        // returns to 90 and Up while muted gives 95 and not 5.
        model->toggleMute();
        QVERIFY(model->muted());
        QCOMPARE(model->labelText(), u"Sem som"_s);
        QTRY_COMPARE(player->currentState().volume, 0.0);
        model->toggleMute();
        QTRY_COMPARE(player->currentState().volume, 90.0);

        model->toggleMute();
        QVERIFY(model->handleKey(Qt::Key_Up, Qt::NoModifier)); // a change while muted unmutes
        QVERIFY(!model->muted());
        QCOMPARE(model->volume(), 95);
        QTRY_COMPARE(player->currentState().volume, 95.0);
        // From 95 it takes 19 steps of 5 to reach zero; the other 11 check that the level stays
        // there.
        for (int i = 0; i < 30; ++i)
            model->handleKey(Qt::Key_Down, Qt::NoModifier);
        QCOMPARE(model->volume(), 0);

        // The three intervals are, in order, the hiding of the controls, the hiding of the label
        // and the saving of progress. They are set before the level changes so that the new label
        // already uses the 50 ms.
        model->setTimerIntervals(4500ms, 50ms, 15s);
        model->setVolumeLevel(40);
        QTRY_VERIFY(!model->labelVisible());
    }

    void progressIsRecordedWhilePlaying()
    {
        ProgressStore &store = ProgressStore::instance();
        // An old entry near the end: the 120 s rule removes it once the player records there.
        store.recordProgress(u"filmes:100001"_s, u"Filme Demo"_s, movieUrl(), 100, 10'000);
        // Guards the last check, which would pass for nothing if the entry had never been stored.
        // At 100 of 10'000 s it has 9'900 s left and is kept; the player then records from 140 on
        // in a 150 s movie, about 10 s from the end, and the entry goes.
        QVERIFY(store.progressMap().contains(u"filmes:100001"_s));

        auto model = makeModel(movieRequest(140));
        model->setTimerIntervals(4500ms, 1200ms, 300ms);
        // Created after the entry above was recorded, so that write is not counted and the first
        // revision seen comes from the page.
        QSignalSpy revisions(&store, &ProgressStore::progressRevisionChanged);
        model->start();
        QTRY_VERIFY_WITH_TIMEOUT(revisions.count() >= 1, 15000);
        QVERIFY(model->duration() > 0);
        QVERIFY(!store.progressMap().contains(u"filmes:100001"_s));
    }

    void noProgressWithoutDuration()
    {
        ProgressStore &store = ProgressStore::instance();
        PlayerRequest request = movieRequest();
        request.url = movieUrl(u"1"_s); // 404: never gets a duration
        auto model = makeModel(request);
        model->setTimerIntervals(4500ms, 1200ms, 100ms);
        QSignalSpy revisions(&store, &ProgressStore::progressRevisionChanged);
        model->start();
        QTRY_VERIFY_WITH_TIMEOUT(model->hasError(), 15000);
        // Long enough for several 100 ms save intervals to pass after the error, so a save without
        // a duration would show up in the count.
        QTest::qWait(400);
        model.reset(); // closing saves too, and still records nothing
        QCOMPARE(revisions.count(), 0);
    }

    void movieErrorAndRetry()
    {
        PlayerRequest request = movieRequest();
        request.url = movieUrl(u"1"_s);
        auto failing = makeModel(request);
        failing->start();
        QTRY_VERIFY_WITH_TIMEOUT(failing->hasError(), 15000);
        QVERIFY(!failing->recoveryFlags().m3u8Tried);

        auto model = makeModel(movieRequest(60));
        model->start();
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && model->position() >= 60, 15000);
        const double reached = model->position();
        model->retry();
        // Checked before the event loop runs again: retry() itself must set buffering. Otherwise
        // the wait below could be met by the playback from before the retry.
        QVERIFY(model->buffering());
        QVERIFY(!model->hasError());
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && !model->buffering(), 15000);
        // One second of tolerance allows for where the seek lands; the page has to resume near the
        // place reached and not at the start of the movie.
        QVERIFY2(model->position() >= reached - 1, qPrintable(QString::number(model->position())));
    }

    void liveFallsBackToM3u8ThenShowsTheError()
    {
        PlayerRequest request;
        request.isLive = true;
        request.url = m_server.providerUrl() + u"/live/demo/demo/1003.ts"_s;
        request.title = u"Canal"_s;

        // The path matches both the ".ts" and the ".m3u8" address, so "times" decides how far the
        // page gets. With 1 the first request is refused and the fallback is answered; with 2,
        // further down, the fallback is refused as well and the error appears.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}, {u"times"_s, 1}}));
        auto recovering = makeModel(request);
        recovering->start();
        QTRY_VERIFY_WITH_TIMEOUT(recovering->recoveryFlags().m3u8Tried, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(recovering->playing() && recovering->position() > 1, 20000);
        QVERIFY(!recovering->hasError());
        // Closed before the next fault is added, so that none of its requests can use up the two
        // refusals meant for the second page.
        recovering.reset();

        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}, {u"times"_s, 2}}));
        auto failing = makeModel(request);
        failing->start();
        QTRY_VERIFY_WITH_TIMEOUT(failing->hasError(), 20000);
        QVERIFY(failing->recoveryFlags().m3u8Tried);
        QCOMPARE(failing->errorText(), u"Canal indisponível no momento."_s);
    }

    void streamDyingMidPlay_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("nothingElsePlays"); ///< movie: reconnects refused; live: ".m3u8" fails too
        QTest::addRow("movie, reconnect answered") << false << false;
        QTest::addRow("movie, reconnects refused") << false << true;
        QTest::addRow("live, .m3u8 plays") << true << false;
        QTest::addRow("live, .m3u8 fails") << true << true;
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
        // Has to be in place before start(), as it applies to the connection the page opens.
        // "times" 1 spends it on that connection, so a later one is not cut.
        QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"path"_s, streamPath}, {u"fault"_s, u"cut"_s}, {u"after_ms"_s, 5000}, {u"times"_s, 1}}));
        if (nothingElsePlays) {
            // For the movie both faults share a path: the cut, added first, takes the opening
            // request, and the 503 answers the reconnects. For live only the ".m3u8" address is
            // refused, so the ".ts" stream can still start. This fault has no "times" and stays
            // until cleanup().
            const QString next = live ? u"/live/demo/demo/1004.m3u8"_s : u"/movie/"_s;
            QVERIFY(DemoControl::addFault(provider, QJsonObject{{u"path"_s, next}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}}));
        }

        auto model = makeModel(request);
        model->start();
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && model->position() > 1, 15000);
        if (!live)
            model->player()->setRate(2.0); // through the 19 s the paced answer gives before its reset

        if (nothingElsePlays) {
            QTRY_VERIFY_WITH_TIMEOUT(model->hasError(), 40000);
            QCOMPARE(model->errorText(), live ? u"Canal indisponível no momento."_s : u"Não foi possível reproduzir agora."_s);
            // Only a live page turns to ".m3u8": the flag must be set when the channel is down and
            // must stay clear for the movie.
            QCOMPARE(model->recoveryFlags().m3u8Tried, live);
            return;
        }
        // Past the reset: the movie well beyond what came before it, the live channel on its ".m3u8".
        if (live)
            QTRY_VERIFY_WITH_TIMEOUT(model->recoveryFlags().m3u8Tried, 30000);
        // The live stream had already passed one second before the reset, so its position proves
        // something only after the wait for the fallback above. The movie must get beyond 26 s,
        // which is more than the 19 s sent before the cut and so needs a reconnect that worked.
        const double from = live ? 0.0 : 25.0;
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && model->position() > from + 1, 40000);
        // Being past the reset is not enough, as the picture could have stopped there; another
        // second of progress shows that it still runs.
        const double reached = model->position();
        QTRY_VERIFY_WITH_TIMEOUT(model->position() > reached + 1, 10000);
        QVERIFY(!model->hasError());
    }

    void controlsHideOnlyWhilePlayingUndisturbed()
    {
        auto model = makeModel(movieRequest());
        // Hiding is shortened to 300 ms, so each 500 ms wait below would be enough for the
        // controls to vanish if a menu or a pause did not hold them.
        model->setTimerIntervals(300ms, 1200ms, 15s);
        model->start();
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && !model->buffering(), 15000);
        QTRY_VERIFY(!model->controlsVisible());
        model->pointerMoved();
        QVERIFY(model->controlsVisible());

        model->showMenu(u"velocidade"_s);
        QVERIFY(!model->hideTimerActive());
        QTest::qWait(500);
        QVERIFY(model->controlsVisible());
        model->closeMenu();
        model->showControls();
        QTRY_VERIFY(!model->controlsVisible());

        model->pictureClicked(); // pauses and shows
        QTRY_VERIFY(!model->playing());
        QTest::qWait(500);
        QVERIFY(model->controlsVisible());
    }

    void menusTracksAndSpeed()
    {
        auto model = makeModel(movieRequest());
        // Opened before start() on purpose: there are no tracks to list, and the menu has to say
        // so instead of showing an empty choice.
        model->showMenu(u"legendas"_s);
        QVERIFY(model->menuUnavailable()); // no track list yet
        QCOMPARE(model->menuEntries().size(), 0);
        model->closeMenu();

        model->start();
        // The list holds four subtitle tracks while the menu shows three entries, because pseudo
        // tracks are in the list from the start and not each of them gets an entry of its own.
        QTRY_VERIFY_WITH_TIMEOUT(model->tracks().subtitle.size() == 4 && model->audioTrack().isReal(), 15000);
        model->showMenu(u"legendas"_s);
        QCOMPARE(model->menuTitle(), u"Legendas"_s);
        QVariantList entries = model->menuEntries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).toMap().value(u"label"_s).toString(), u"Desligadas"_s);
        QCOMPARE(entries.at(1).toMap().value(u"label"_s).toString(), u"Português · por"_s);
        QCOMPARE(entries.at(2).toMap().value(u"label"_s).toString(), u"English · eng"_s);
        QVERIFY(entries.at(0).toMap().value(u"marked"_s).toBool());
        QVERIFY(!model->subtitlesActive());

        // Choosing closes the menu at once, but the new track is known only when the player
        // reports it. Hence the wait, and the menu opened again to read its marks.
        model->chooseMenuEntry(2);
        QVERIFY(model->openMenu().isEmpty());
        QTRY_VERIFY(model->subtitlesActive());
        model->showMenu(u"legendas"_s);
        QVERIFY(model->menuEntries().at(2).toMap().value(u"marked"_s).toBool());
        model->chooseMenuEntry(0); // "Desligadas"
        QTRY_COMPARE(model->subtitleTrack().id, u"no"_s);
        // Asks the player itself, so the choice is shown to have reached libmpv and not just the
        // model's own state.
        QCOMPARE(model->player()->propertyText("sid"), u"no"_s);

        model->showMenu(u"audio"_s);
        QCOMPARE(model->menuTitle(), u"Áudio"_s);
        entries = model->menuEntries();
        QCOMPARE(entries.size(), 2);
        model->chooseMenuEntry(1);
        // Menu positions are not list positions: entry 1 of the two audio entries is track 3 of
        // the list, as the first two list places are not offered.
        QTRY_COMPARE(model->audioTrack().id, model->tracks().audio.at(3).id);

        model->showMenu(u"velocidade"_s);
        entries = model->menuEntries();
        QCOMPARE(entries.size(), 6);
        // Entry 2 is normal speed, marked from the start, and entry 3 is 1.25. The button shows
        // the rate only when it differs from normal, so going back to entry 2 brings the word
        // "Velocidade" back.
        QVERIFY(entries.at(2).toMap().value(u"marked"_s).toBool());
        model->chooseMenuEntry(3);
        QCOMPARE(model->rate(), 1.25);
        QCOMPARE(model->speedButtonLabel(), u"1.25×"_s);
        QTRY_COMPARE(model->player()->currentState().rate, 1.25);
        model->showMenu(u"velocidade"_s);
        model->chooseMenuEntry(2);
        QCOMPARE(model->speedButtonLabel(), u"Velocidade"_s);
    }

    void aspectCycle()
    {
        auto model = makeModel(movieRequest());
        model->setTimerIntervals(4500ms, 100ms, 15s);
        // What the picture gets at each step: the label, how it fits, and the forced ratio (0: none).
        QStringList seen;
        // There are five modes, so five steps from mode 0 pass through each one and end at 0
        // again, with "Original" last.
        for (int i = 0; i < 5; ++i) {
            model->cycleAspect();
            seen << u"%1 fit=%2 ratio=%3"_s.arg(model->labelText()).arg(model->fitMode()).arg(model->forcedAspect(), 0, 'f', 4);
        }
        // Formats the expected ratios with the same four decimals as the strings collected above,
        // 1.7778 for 16:9 and 1.3333 for 4:3, so no floating-point values are compared directly.
        const auto ratio = [](double r) { return QString::number(r, 'f', 4); };
        QCOMPARE(seen, (QStringList{u"Preencher fit=%1 ratio=0.0000"_s.arg(int(PlayerText::Fit::Cover)),
                                    u"Esticar fit=%1 ratio=0.0000"_s.arg(int(PlayerText::Fit::Fill)),
                                    u"16:9 fit=%1 ratio="_s.arg(int(PlayerText::Fit::Contain)) + ratio(16.0 / 9.0),
                                    u"4:3 fit=%1 ratio="_s.arg(int(PlayerText::Fit::Contain)) + ratio(4.0 / 3.0),
                                    u"Original fit=%1 ratio=0.0000"_s.arg(int(PlayerText::Fit::Contain))}));
        QCOMPARE(model->aspectMode(), 0);
        model->setVolumeLevel(50);
        model->cycleAspect(); // the label place shows the newest of the two
        QCOMPARE(model->labelText(), u"Preencher"_s);
        QCOMPARE(model->fitMode(), 1);
        QTRY_VERIFY(!model->labelVisible());
    }

    void skipIntro()
    {
        auto model = makeModel(movieRequest(14));
        model->start();
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && model->duration() > 60, 15000);
        // The offer depends on the position, so playback is paused and only the seeks move it. At
        // 14.2 s there is no offer yet, at 15 s there is.
        model->togglePlayPause();
        QTRY_VERIFY(!model->playing());
        model->player()->seek(14'200);
        QTRY_VERIFY(qAbs(model->position() - 14.2) < 0.1);
        QVERIFY(!model->skipIntroOffered());
        model->player()->seek(15'000);
        QTRY_VERIFY(qAbs(model->position() - 15) < 0.1);
        QVERIFY(model->skipIntroOffered());

        // The setting is read live: 0 withdraws an offer that is already showing. With 45 applied
        // while the page is open, skipping from 15 s leads to 60 s, which is why the test first
        // waits for a duration above 60.
        SkipIntroSetting::instance().apply(0);
        QVERIFY(!model->skipIntroOffered());
        SkipIntroSetting::instance().apply(45);
        model->skipIntro();
        QTRY_VERIFY(qAbs(model->position() - 60) < 0.5);
        QVERIFY(!model->skipIntroOffered()); // once per page
    }

    void episodesAndNextEpisode()
    {
        // Stored before the page exists and used twice: 70 of 1000 s gives the 0.07 on the card of
        // episode 21, and the same 70 becomes the start position when that episode is opened as
        // the next one.
        ProgressStore::instance().recordProgress(u"episodio:21"_s, u"Série"_s, u"x"_s, 70, 1000, std::nullopt, u"7"_s);
        PlayerRequest request;
        request.title = u"Série Demo"_s;
        request.subtitle = u"T1 E2 · Nome"_s;
        // The key ties the page to episode 12 of the fake series, and from it follow the current
        // season, the card marked as playing and the next episode.
        request.progressKey = u"episodio:12"_s;
        request.seriesId = u"700001"_s;
        request.cover = u"http://covers/series.jpg"_s;
        request.url = m_server.providerUrl() + u"/series/demo/demo/12.mkv"_s;
        auto model = makeModel(request, true);
        QCOMPARE(model->titleLine(), u"Série Demo · T1 E2"_s);
        setFullScreen(model.get(), true);
        model->start();
        QTRY_VERIFY(model->showEpisodesButton());
        QCOMPARE(model->currentSeason(), 1);
        QVERIFY(model->hasNextEpisode());
        QCOMPARE(model->nextEpisode()->id, u"21"_s); // last of season 1 leads to the first of season 2

        model->showMenu(u"audio"_s);
        model->openEpisodes();
        QTRY_VERIFY(model->episodesOpen());
        QVERIFY(model->openMenu().isEmpty());
        QCOMPARE(model->seasons(), (QVariantList{1, 2, 3}));
        QVariantList cards = model->episodeCards();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(1).toMap().value(u"number"_s).toString(), u"E02"_s);
        QVERIFY(cards.at(1).toMap().value(u"playing"_s).toBool());
        // -1 stands for an episode with no stored progress, which keeps it apart from one stored
        // at the very beginning.
        QCOMPARE(cards.at(0).toMap().value(u"progress"_s).toDouble(), -1.0);

        // Season 3 chosen while season 2 is still loading wins.
        model->chooseSeason(2);
        // The chosen season changes at once, while the current one, whose cards are shown, follows
        // when the stills have loaded.
        QCOMPARE(model->chosenSeason(), 2);
        QCOMPARE(model->currentSeason(), 1);
        // Season 2 would be ready after 100 ms and season 3, chosen at about 30 ms, at about 130
        // ms. The later wait of 150 ms gives an outdated load time to finish, so it would be
        // caught replacing season 3.
        QTest::qWait(30);
        model->chooseSeason(3);
        QTRY_COMPARE(model->currentSeason(), 3);
        QTest::qWait(150);
        QCOMPARE(model->currentSeason(), 3);
        model->chooseSeason(2);
        QTRY_COMPARE(model->currentSeason(), 2);
        QCOMPARE(model->episodeCards().at(0).toMap().value(u"progress"_s).toDouble(), 0.07);

        // Escape closes the panel first, then (no menu) leaves full screen, then closes the page.
        QSignalSpy closed(model.get(), &PlayerScreenModel::closeRequested);
        model->handleKey(Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!model->episodesOpen());
        QVERIFY(m_fullScreen);
        model->handleKey(Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!m_fullScreen);
        QCOMPARE(closed.count(), 0);

        setFullScreen(model.get(), true);
        QSignalSpy replaced(model.get(), &PlayerScreenModel::replaceRequested);
        model->playNextEpisode();
        QCOMPARE(replaced.count(), 1);
        // The request travels as the only argument checked of the first signal, wrapped in a
        // QVariant. Its address, key and start second belong to episode 21, while cover and series
        // id are carried over from the page being left.
        const PlayerRequest next = replaced.constFirst().constFirst().value<PlayerRequest>();
        QCOMPARE(next.url, m_server.providerUrl() + u"/series/demo/demo/21.mkv"_s);
        QCOMPARE(next.subtitle, u"T2 E1"_s);
        QCOMPARE(next.progressKey, u"episodio:21"_s);
        QCOMPARE(next.startSeconds, 70);
        QCOMPARE(next.cover, u"http://covers/series.jpg"_s);
        QCOMPARE(next.seriesId, u"700001"_s);
        QVERIFY(model->exiting());
        model.reset();
        QVERIFY(m_fullScreen); // the next episode's page keeps full screen
    }

    void lastEpisodeHasNoNext()
    {
        PlayerRequest request;
        request.progressKey = u"episodio:31"_s;
        request.seriesId = u"700001"_s;
        request.url = m_server.providerUrl() + u"/series/demo/demo/31.mkv"_s;
        auto model = makeModel(request, true);
        model->start();
        // Waits until the series has loaded; before that hasNextEpisode() would be false for any
        // episode and the check would prove nothing.
        QTRY_VERIFY(model->showEpisodesButton());
        QVERIFY(!model->hasNextEpisode());
        QCOMPARE(model->currentSeason(), 3);
    }

    void failedSeriesInfoLeavesEpisodesOff()
    {
        PlayerRequest request;
        request.progressKey = u"episodio:12"_s;
        request.seriesId = u"700001"_s;
        request.url = m_server.providerUrl() + u"/series/demo/demo/12.mkv"_s;
        // Built by hand instead of with makeModel(), because the series lookup has to fail here;
        // the other dependencies stay unset.
        auto model = std::make_unique<PlayerScreenModel>();
        PlayerScreenModel::Dependencies deps;
        deps.seriesInfo = [](QString) -> QCoro::Task<SeriesInfo> {
            throw std::runtime_error("HTTP 500");
            // Not reached, but needed: without a co_return the lambda would be an ordinary
            // function and throw straight at its caller. As a coroutine it hands the exception to
            // whoever awaits the task.
            co_return SeriesInfo();
        };
        model->setDependencies(std::move(deps));
        model->setRequest(request);
        model->start();
        // A fixed wait, because the test looks for something that must not appear; a polling check
        // would succeed at once, before the failure had been handled.
        QTest::qWait(100);
        QVERIFY(!model->showEpisodesButton());
        QVERIFY(!model->hasNextEpisode());
    }

    void fullScreenFromTheLiveScreen()
    {
        PlayerRequest request;
        request.isLive = true;
        request.fromLiveScreen = true;
        request.url = m_server.providerUrl() + u"/live/demo/demo/1002.ts"_s;
        // The test owns the preview and hands over a bare pointer. Declared before the model, it
        // is destroyed after it, even when a check returns early.
        std::unique_ptr<MediaPlayer> preview(MediaPlayer::createPlayer(MediaPlayer::LogLevel::Verbose));
        preview->open(MediaRequest::withBrowserAgent(request.url));
        QTRY_VERIFY_WITH_TIMEOUT(preview->playing() && !preview->buffering(), 15000);
        request.handedPlayer = preview.get();
        m_fullScreen = true;

        auto model = makeModel(request);
        model->start();
        // Checked directly after start(), with no polling: the page takes over a player that is
        // already running, so it must not pass through a loading state. That is why the preview
        // was first brought to steady playback.
        QVERIFY(model->handedOver());
        QCOMPARE(model->player(), preview.get());
        QVERIFY(model->playing());
        QVERIFY(!model->buffering());

        QSignalSpy closed(model.get(), &PlayerScreenModel::closeRequested);
        model->handleKey(Qt::Key_Escape, Qt::NoModifier); // full screen stays: the live screen's way out
        // A page opened from the live screen closes on the first Escape, whereas in
        // episodesAndNextEpisode Escape in full screen only leaves full screen.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m_fullScreen); // closePlayer leaves full screen
        model->handleKey(Qt::Key_F11, Qt::NoModifier);
        QCOMPARE(closed.count(), 1); // closing twice does nothing
        model.reset();
        // Closing the page must leave a handed-over player alone: it is neither disposed nor
        // paused, so its owner can carry on with it.
        QVERIFY(!preview->isDisposed());
        QVERIFY(preview->playing());
    }
};

// Written out instead of using a QTest main macro, because the application's own preparation has
// to run both before and after QGuiApplication is constructed. The result of qExec() becomes the
// exit code, so a failed test fails the process.
int main(int argc, char **argv)
{
    prepareProcessBeforeApplication();
    QGuiApplication app(argc, argv);
    prepareProcessAfterApplication();
    TestPlayerScreenModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_screen_model.moc"
