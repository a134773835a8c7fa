/*
 * Opens the player page in a real window, plays streams from a demo server process, and checks
 * both the drawn items and the PlayerScreenController behind them. The server, credentials and
 * window are made once in initTestCase and shared by the tests, so cleanup closes the open pages
 * after each one. A test asks the harness for a page, takes the controller from it, and waits for
 * playback before it goes on, since loading, drawing and timers run in the event loop. Plain
 * comparisons mark what must have changed as soon as a call returns; the QTRY forms mark what may
 * come later.
 */
#include "DemoServerProcess.h"
#include "TempDataHome.h"
#include "WindowFixture.h"

#include "catalog/PlayerApiClient.h"
#include "core/AppEntry.h"
#include "core/AppRoot.h"
#include "playback/MediaPlayer.h"
#include "playback/MpvLibrary.h"
#include "player/PlayerScreenController.h"
#include "settings/SkipIntroSetting.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The player page as the user sees it, in a 1366 × 800 window under Xvfb: drawn states, screenshots
// of them (written to the build folder), and keys and clicks through the window.
class TestPlayerScreenUi : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    // Members are destroyed in reverse order, so the data home outlives the view, and the server
    // outlives both.
    std::unique_ptr<TempDataHome> m_home;
    // AppRoot gets this window as a raw pointer; the test owns it and destroys it in
    // cleanupTestCase.
    std::unique_ptr<QQuickView> m_view;

    // The address comes from the running server, so this may be called only after m_server.start()
    // has succeeded.
    ServerCredentials account() const
    {
        // The JSON library reads a list of pairs that each start with a string as an object, so
        // this makes three keys and not an array of arrays.
        nlohmann::ordered_json object = {{"username", "demo"}, {"password", "demo"},
                                         {"server_url", m_server.providerUrl().toStdString()}};
        return ServerCredentials(object);
    }

    // Calls the harness's QML function by name, which takes and returns QVariant. If the call
    // fails, page stays empty and the result is null, which controllerOf() passes on as a null
    // controller.
    QQuickItem *openPlayer(const PlayerRequest &request)
    {
        QVariant page;
        QMetaObject::invokeMethod(m_view->rootObject(), "openPlayer", Q_RETURN_ARG(QVariant, page),
                                  Q_ARG(QVariant, QVariant::fromValue(request)));
        return page.value<QQuickItem *>();
    }
    static PlayerScreenController *controllerOf(QQuickItem *page)
    {
        return page ? page->property("controller").value<PlayerScreenController *>() : nullptr;
    }
    // Looked up by object name on each call. Its depth is 1 with only the first page and 2 with a
    // player page on top, which the tests use to tell whether a page was closed, kept or replaced.
    QQuickItem *stack() const { return m_view->rootObject()->findChild<QQuickItem *>(u"rootStack"_s); }
    void closeAll()
    {
        QMetaObject::invokeMethod(m_view->rootObject(), "closeAll");
        // Runs the event loop for a moment, so that work the closing has queued is done before the
        // caller goes on.
        QTest::qWait(50);
    }

    // The checks here return from this helper only: a failed save marks the test as failed, but
    // the calling test runs on to its next line.
    void shoot(const QString &name)
    {
        QTest::qWait(300); // animations of 200 ms settle
        const QImage image = m_view->grabWindow();
        // Creates missing parent folders too and succeeds when the folder is already there, so
        // each call can repeat it.
        QDir().mkpath(QStringLiteral(PELMOX_SCREENSHOT_DIR));
        QVERIFY(image.save(QStringLiteral(PELMOX_SCREENSHOT_DIR) + u"/"_s + name + u".png"_s));
    }
    /// An item of the page on top (the first page's own items otherwise).
    QQuickItem *find(const QString &name) const
    {
        // Pages may use the same object names, so the top page is searched before the whole tree.
        // The result is null when neither search finds the name.
        if (auto *page = stack()->property("currentItem").value<QQuickItem *>()) {
            if (auto *item = page->findChild<QQuickItem *>(name))
                return item;
        }
        return m_view->rootObject()->findChild<QQuickItem *>(name);
    }
    // isVisible() also takes in hidden parents, but opacity() is the item's own. Position is not
    // looked at: a bar that has slid out of the window can still count as shown, so the tests
    // check its place separately.
    bool shown(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible() && item->opacity() > 0;
    }

private Q_SLOTS:
    // The order matters: the server must run before account() reads its address, and AppRoot has
    // the credentials and the window before the harness page is loaded. A failure here keeps the
    // tests from running.
    void initTestCase()
    {
        QVERIFY(MpvLibrary::load());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_home = std::make_unique<TempDataHome>();
        AppRoot::instance().setCredentials(account());
        // A length other than 0 is needed for the skip-intro button, which
        // movieControlsMenusAndHiding expects to see.
        SkipIntroSetting::instance().apply(30);
        m_view = std::make_unique<QQuickView>();
        AppRoot::instance().setWindow(m_view.get());
        QVERIFY(WindowFixture::show(*m_view, QUrl(u"qrc:/harness/PlayerHarness.qml"_s), QSize(1366, 800)));
        QVERIFY2(m_view->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL,
                 "Qt Quick is not drawing with OpenGL: video cannot be shown");
    }
    // Qt Test calls this after a failed test as well, so a test that returned early does not leave
    // its page to the next one.
    void cleanup() { closeAll(); }
    // The pages go first, while their window and the account still exist; the credentials are
    // dropped last.
    void cleanupTestCase()
    {
        closeAll();
        m_view.reset();
        AppRoot::instance().setCredentials(std::nullopt);
    }

    void movieControlsMenusAndHiding()
    {
        const CatalogItem movie(CatalogKind::filmes, u"100001"_s, u"Filme Demo (2024)"_s, std::nullopt, u"mkv"_s);
        QQuickItem *page = openPlayer(PlayerRequest::forMovie(movie, account(), 20));
        PlayerScreenController *model = controllerOf(page);
        QVERIFY(model);
        // Playback starts at 20 seconds. From 0 it could not pass 20 within the 15 seconds allowed
        // here, so this also proves that the start position was used.
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && !model->buffering() && model->position() > 20, 15000);
        QVERIFY(shown(u"topBar"_s));
        // The item is named "Filme Demo (2024)"; the page shows it without the year.
        QCOMPARE(find(u"titleText"_s)->property("text").toString(), u"Filme Demo"_s);
        QVERIFY(shown(u"skipIntroButton"_s));
        QVERIFY(!shown(u"episodesButton"_s));
        QVERIFY(!shown(u"nextEpisodeButton"_s));
        // The prefix accepts 00:20 to 00:29, so the running clock cannot upset the check.
        QTRY_VERIFY(find(u"positionText"_s)->property("text").toString().startsWith(u"00:2"_s));
        QCOMPARE(find(u"durationText"_s)->property("text").toString(), u"02:30"_s);
        shoot(u"player-controls"_s);

        // Space pauses, the paused mark shows; Space plays again.
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QTRY_VERIFY(!model->playing());
        QTRY_VERIFY(shown(u"pausedMark"_s));
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QTRY_VERIFY(model->playing());

        // The subtitle menu, opened with its button.
        WindowFixture::click(m_view.get(), find(u"subtitlesButton"_s));
        // The menu model has changed by the time the click returns; the panel is drawn later and
        // is waited for.
        QCOMPARE(model->menus()->openMenu(), PlayerMenuModel::Kind::Subtitles);
        QTRY_VERIFY(shown(u"menuPanel"_s));
        QCOMPARE(find(u"menuTitle"_s)->property("text").toString(), u"Legendas"_s);
        shoot(u"player-menu"_s);
        // A click beside the panel closes the menu without pausing.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(60, 400));
        QCOMPARE(model->menus()->openMenu(), PlayerMenuModel::Kind::None);
        QVERIFY(model->playing());

        // Subtitles chosen in the menu are drawn by the page from the player's text.
        model->menus()->show(PlayerMenuModel::Kind::Subtitles);
        // Entry 0 turns subtitles off, as the steps below show, so 1 is the first one that can be
        // drawn.
        model->menus()->choose(1);
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"subtitleBox"_s), 10000);
        shoot(u"player-subtitles"_s);
        model->menus()->show(PlayerMenuModel::Kind::Subtitles);
        model->menus()->choose(0);
        QTRY_VERIFY(!shown(u"subtitleBox"_s));

        // Undisturbed play hides the bars and the pointer; moving the pointer brings them back.
        model->setTimerIntervals(400ms, 1200ms, 15s);
        // The first interval is the one that hides the controls. At 400 ms it runs out well within
        // the default wait of QTRY_VERIFY.
        model->overlay()->showControls();
        QTRY_VERIFY(!model->overlay()->controlsVisible());
        // controlsVisible() changes before the slide is over. The bar leaves upwards, so it is
        // gone once its y reaches minus its own height; the 0.5 allows for rounding.
        QTRY_VERIFY(find(u"topBar"_s)->y() <= -find(u"topBar"_s)->height() + 0.5);
        shoot(u"player-hidden"_s);
        // Two different points make sure that at least one event is a real movement, wherever the
        // pointer stood before.
        QTest::mouseMove(m_view.get(), QPoint(700, 300));
        QTest::mouseMove(m_view.get(), QPoint(710, 310));
        QTRY_VERIFY(model->overlay()->controlsVisible());

        // Escape closes the page (the window is not in full screen), and the page goes with its player.
        const QPointer<PlayerScreenController> closed(model);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        // QPointer turns null when the object is destroyed and does not keep it alive, so this
        // proves the controller is gone. The plain model pointer must not be used from here on.
        QTRY_VERIFY(closed.isNull());
    }

    // Measures the subtitle box against the bottom bar in both states: above the bar while the
    // controls show, near the picture's lower edge once they hide.
    void subtitlesRiseAboveTheControls()
    {
        const CatalogItem movie(CatalogKind::filmes, u"100001"_s, u"Filme Demo (2024)"_s, std::nullopt, u"mkv"_s);
        QQuickItem *page = openPlayer(PlayerRequest::forMovie(movie, account(), 20));
        PlayerScreenController *model = controllerOf(page);
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && !model->buffering(), 15000);
        model->menus()->show(PlayerMenuModel::Kind::Subtitles);
        model->menus()->choose(1);
        // Scene coordinates take in the scaling between page and window, so edges of items with
        // different parents can be compared. The item is looked up anew on each call, as the QTRY
        // checks repeat it while things move.
        const auto bottomOf = [this](const QString &name) {
            QQuickItem *item = find(name);
            return item->mapToScene(QPointF(0, item->height())).y();
        };
        const auto topOf = [this](const QString &name) { return find(name)->mapToScene(QPointF(0, 0)).y(); };
        const double pictureBottom = bottomOf(u"playerSurface"_s);

        // Controls shown: the lines sit above the time line and the buttons.
        model->setTimerIntervals(60s, 1200ms, 15s);
        // The 60 s interval outlasts the checks below, so the bar cannot hide while it is being
        // measured.
        model->overlay()->showControls();
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"subtitleBox"_s), 10000);
        // Without this wait the next check could pass for the wrong reason, with the bar still
        // parked below the picture and any subtitle above it.
        QTRY_VERIFY(topOf(u"bottomControls"_s) < pictureBottom - 100); // the bar is up
        QTRY_VERIFY2(bottomOf(u"subtitleBox"_s) <= topOf(u"bottomControls"_s),
                     qPrintable(u"subtitles end at %1, controls start at %2"_s.arg(bottomOf(u"subtitleBox"_s))
                                    .arg(topOf(u"bottomControls"_s))));
        QVERIFY(model->overlay()->controlsVisible());
        shoot(u"player-subtitles-over-controls"_s);

        // Controls hidden: back down at the bottom edge.
        model->setTimerIntervals(400ms, 1200ms, 15s);
        model->overlay()->showControls();
        QTRY_VERIFY(!model->overlay()->controlsVisible());
        // (24 in the picture's own units; the harness scales the page to the window.)
        QQuickItem *picture = find(u"playerSurface"_s);
        QQuickItem *box = find(u"subtitleBox"_s);
        // The box slides down, so its bottom edge is polled until it rests. In a picture 720 units
        // high that would be at 696.
        QTRY_COMPARE(picture->mapFromItem(box, QPointF(0, box->height())).y(), picture->height() - 24);
        QVERIFY(bottomOf(u"subtitleBox"_s) < pictureBottom);
        // The geometry can be read from a hidden box too, but the screenshot needs one that is
        // drawn.
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"subtitleBox"_s), 10000);
        shoot(u"player-subtitles-controls-hidden"_s);
    }

    // Volume, mute and full screen through wheel and keys, including which of full screen and page
    // Escape ends first.
    void wheelAndLabel()
    {
        const CatalogItem movie(CatalogKind::filmes, u"100001"_s, u"Filme"_s, std::nullopt, u"mp4"_s);
        PlayerScreenController *model = controllerOf(openPlayer(PlayerRequest::forMovie(movie, account(), 0)));
        QVERIFY(model);
        QTest::mouseMove(m_view.get(), QPoint(600, 400));
        // An angle delta of 120 is one notch of a common wheel, and a negative y turns it down;
        // this one notch must leave the volume at 95.
        QWheelEvent down(QPointF(600, 400), m_view->mapToGlobal(QPointF(600, 400)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers before it returns, so the volume can be compared without waiting.
        QCoreApplication::sendEvent(m_view.get(), &down);
        QCOMPARE(model->overlay()->volume(), 95);
        QTRY_VERIFY(shown(u"transientLabel"_s));
        QTest::keyClick(m_view.get(), Qt::Key_M);
        QVERIFY(model->overlay()->muted());
        QCOMPARE(model->overlay()->labelText(), u"Sem som"_s);
        QTest::keyClick(m_view.get(), Qt::Key_F11);
        QTRY_VERIFY(AppRoot::instance().fullScreen());
        QTest::keyClick(m_view.get(), Qt::Key_Escape); // leaves full screen first
        QTRY_VERIFY(!AppRoot::instance().fullScreen());
        // Still 2: that Escape left full screen and did not close the page as well.
        QCOMPARE(stack()->property("depth").toInt(), 2);

        // A page that goes away without closing itself still leaves full screen.
        QTest::keyClick(m_view.get(), Qt::Key_F11);
        QTRY_VERIFY(AppRoot::instance().fullScreen());
        closeAll();
        QTRY_VERIFY(!AppRoot::instance().fullScreen());
    }

    void episodePanelAndNextEpisode()
    {
        PlayerApiClient *client = AppRoot::instance().scope()->client();
        PlayerApiClient::Parameters parameters{{u"series_id"_s, u"700001"_s}};
        // The test fetches the episode list itself, to know which id must follow the first.
        // waitFor() runs an event loop until the reply is in, then hands back its result.
        const SeriesInfo info = parseSeriesInfo(QCoro::waitFor(client->requestJson(u"get_series_info"_s, parameters)));
        // Episodes 0 and 1 are read below, and at() must not be given an index past the end.
        QVERIFY(info.episodes.size() > 2);
        QQuickItem *page = openPlayer(PlayerRequest::forEpisode(info.episodes.at(0), u"Série Demo"_s, u"700001"_s,
                                                                QString(), account(), 0));
        PlayerScreenController *model = controllerOf(page);
        // The episodes button depends on more than playback having started, so both conditions are
        // waited for together.
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && model->showEpisodesButton(), 15000);
        QVERIFY(shown(u"episodesButton"_s));
        QVERIFY(shown(u"nextEpisodeButton"_s));
        WindowFixture::click(m_view.get(), find(u"episodesButton"_s));
        QTRY_VERIFY(model->episodesOpen());
        QTRY_VERIFY(shown(u"episodePanel"_s));
        shoot(u"player-episodes"_s);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        // Escape closed only the panel; the page and its controller are used further below.
        QVERIFY(!model->episodesOpen());

        // "Próximo Episódio" replaces the page by the next episode's, once the bar is back in view.
        QTRY_VERIFY(WindowFixture::centreOf(find(u"nextEpisodeButton"_s)).y() < m_view->height());
        WindowFixture::click(m_view.get(), find(u"nextEpisodeButton"_s));
        // The old page may be destroyed during the wait, so model is only compared as an address
        // here and never dereferenced.
        QTRY_VERIFY(controllerOf(stack()->property("currentItem").value<QQuickItem *>()) != model);
        PlayerScreenController *next = controllerOf(stack()->property("currentItem").value<QQuickItem *>());
        QVERIFY(next);
        QCOMPARE(next->request().progressKey, u"episodio:"_s + info.episodes.at(1).id);
        // The next episode takes the place of the old page; had it been pushed on top, the depth
        // would be 3.
        QCOMPARE(stack()->property("depth").toInt(), 2);
    }

    // Opens a film the server cannot deliver, then retries, to see the error cleared and raised
    // again.
    void errorPanelAndRetry()
    {
        const CatalogItem missing(CatalogKind::filmes, u"1"_s, u"Filme Ausente"_s, std::nullopt, u"mp4"_s);
        PlayerScreenController *model = controllerOf(openPlayer(PlayerRequest::forMovie(missing, account(), 0)));
        QTRY_VERIFY_WITH_TIMEOUT(model->hasError(), 15000);
        QTRY_VERIFY(shown(u"errorPanel"_s));
        QCOMPARE(find(u"errorText"_s)->property("text").toString(), u"Não foi possível reproduzir agora."_s);
        shoot(u"player-error"_s);
        // libmpv reports a failed opening more than once; the retry must come after the last report.
        QTest::qWait(500);
        WindowFixture::click(m_view.get(), find(u"retryButton"_s));
        // Retrying clears the error at once, before the new attempt has an outcome. The error
        // coming back below therefore proves that a second attempt was made.
        QVERIFY(!model->hasError());
        QTRY_VERIFY_WITH_TIMEOUT(model->hasError(), 15000); // still missing
    }

    // A preview that is already playing is lent to the player page together with its surface. The
    // test keeps ownership of the player; the page moves the surface into itself and must give it
    // back to its frame, still playing, when it closes.
    void handedOverPreview()
    {
        QQuickItem *surface = find(u"previewSurface"_s);
        QQuickItem *frame = find(u"previewFrame"_s);
        QVERIFY(surface && frame);
        std::unique_ptr<MediaPlayer> preview(MediaPlayer::createPlayer(MediaPlayer::LogLevel::Verbose));
        preview->disableHardwareDecoding();
        preview->applyStreamOptions();
        // The surface holds a raw pointer to a player owned by this function, so it is reset to
        // null at the end, before the player is destroyed.
        surface->setProperty("player", QVariant::fromValue(preview.get()));
        preview->open(MediaRequest::withBrowserAgent(m_server.providerUrl() + u"/live/demo/demo/1005.ts"_s));
        // The stream has to run before the handover, because playing() is checked right after the
        // page opens, without a wait.
        QTRY_VERIFY_WITH_TIMEOUT(preview->playing() && !preview->buffering(), 15000);

        PlayerRequest request;
        request.url = m_server.providerUrl() + u"/live/demo/demo/1005.ts"_s;
        request.title = u"Canal Cinco"_s;
        request.isLive = true;
        request.fromLiveScreen = true;
        request.channel = CatalogItem(CatalogKind::canais, u"1005"_s, u"Canal Cinco"_s);
        request.handedPlayer = preview.get();
        request.handedSurface = surface;
        // Done before the page opens, so that the F11 below has a full screen to leave.
        AppRoot::instance().switchFullScreen(true);
        PlayerScreenController *model = controllerOf(openPlayer(request));
        QVERIFY(model->handedOver());
        // The surface has left its preview frame by the time openPlayer() returns, and fills the
        // width of the stack.
        QVERIFY(surface->parentItem() != frame);
        QCOMPARE(surface->width(), m_view->rootObject()->findChild<QQuickItem *>(u"rootStack"_s)->width());
        QCOMPARE(surface->property("fitMode").toInt(), 1);
        QVERIFY(model->playing());
        shoot(u"player-handed-over"_s);

        // F11 from the live flow closes the page and leaves full screen, although the window has its
        // own F11 shortcut; the preview plays on.
        QTest::keyClick(m_view.get(), Qt::Key_F11);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QVERIFY(!AppRoot::instance().fullScreen());
        QTRY_COMPARE(surface->parentItem(), frame);
        // Back in its frame, the surface has its preview width again.
        QCOMPARE(surface->width(), 480.0);
        QVERIFY(!preview->isDisposed());
        QVERIFY(preview->playing());
        const double before = preview->position();
        // The playing flag alone could be stale; a position that moves on by more than half a
        // second shows that the stream really runs.
        QTRY_VERIFY(preview->position() > before + 0.5);
        QVERIFY(surface->findChild<QQuickItem *>(u"videoItem"_s)->property("renderReady").toBool());
        surface->setProperty("player", QVariant::fromValue<MediaPlayer *>(nullptr));
    }

    // The live form of the page: its own title instead of the top bar, no skip-intro button,
    // programme data and a choice of qualities.
    void liveChannel()
    {
        const CatalogItem channel(CatalogKind::canais, u"1001"_s, u"Canal Demo HD"_s,
                                  m_server.providerUrl() + u"/logos/1001.png"_s);
        PlayerRequest request = PlayerRequest::forLiveChannel(channel, account());
        request.qualityVariants = {{CatalogItem(CatalogKind::canais, u"1002"_s, u"Canal Demo FHD"_s), u"FHD"_s, 3},
                                   {channel, u"HD"_s, 2}};
        QString chosen;
        // Captures a local by reference, so the callback may run only while this test function is
        // active.
        request.onQualityChosen = [&chosen](const QualityVariant &variant) { chosen = variant.item.id(); };
        PlayerScreenController *model = controllerOf(openPlayer(request));
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && !model->buffering(), 15000);
        QVERIFY(!shown(u"topBar"_s));
        QVERIFY(shown(u"liveTitle"_s));
        QVERIFY(!shown(u"skipIntroButton"_s));
        QCOMPARE(model->overlay()->aspectMode(), 1);
        // The programme title arrives separately from the stream, hence its own, longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"guideCurrentTitle"_s), 10000);

        // The quality pill draws the channel's choices from its item model and hands a click back.
        QVERIFY(shown(u"qualityPill"_s));
        // Repeater delegates are visual children only: walk the item tree.
        QQuickItem *fhd = nullptr;
        QList<QQuickItem *> pending{find(u"qualityPill"_s)};
        // Breadth first: items are taken from the front and their children added at the back,
        // until the label is found or the tree is used up, which leaves fhd null.
        while (!pending.isEmpty() && !fhd) {
            QQuickItem *item = pending.takeFirst();
            // An item without a text property gives an invalid QVariant, whose string is empty, so
            // it simply does not match.
            if (item->property("text").toString() == u"FHD"_s)
                fhd = item;
            pending << item->childItems();
        }
        QVERIFY(fhd);
        shoot(u"player-live"_s);
        WindowFixture::click(m_view.get(), fhd);
        QTRY_COMPARE(chosen, u"1002"_s);
        // The choice must reach both sides: the request's callback and the page's own selection.
        QCOMPARE(model->live()->selectedVariantId(), u"1002"_s);
    }

    // Last: the double clicks below would pair with the next test's first click.
    void clicksOnThePicture()
    {
        // A click pauses at once, however long the desktop's double-click time is.
        QStyleHints *hints = QGuiApplication::styleHints();
        // Style hints belong to the whole application, so the old value is kept and put back once
        // the single click has been checked.
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(4000);
        const CatalogItem movie(CatalogKind::filmes, u"100001"_s, u"Filme"_s, std::nullopt, u"mp4"_s);
        PlayerScreenController *model = controllerOf(openPlayer(PlayerRequest::forMovie(movie, account(), 0)));
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(model->playing() && !model->buffering(), 15000);
        // The middle of the 1366 wide window, in the picture and away from the bars.
        const QPoint picture(683, 300);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, picture);
        // The limit of 1500 ms is well below the 4000 ms set above, so a page that waited out the
        // double-click time before pausing would fail.
        QTRY_VERIFY_WITH_TIMEOUT(!model->playing(), 1500);
        hints->setMouseDoubleClickInterval(interval);
        // Lets the double-click time run out, with 100 ms to spare, so that the next press is not
        // paired with this click.
        QTest::qWait(interval + 100);

        // A double click toggles full screen and leaves playback as it was.
        QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, picture);
        QTRY_VERIFY(AppRoot::instance().fullScreen());
        // Gives a late pause or play time to show up before the state is checked.
        QTest::qWait(500);
        QVERIFY(!model->playing());
        QCOMPARE(stack()->property("depth").toInt(), 2);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, picture);
        QTRY_VERIFY(model->playing());
        QTest::qWait(interval + 100);
        // The same again from the playing state; the first double click began while paused.
        QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, picture);
        QTRY_VERIFY(!AppRoot::instance().fullScreen());
        QTest::qWait(500);
        QVERIFY(model->playing());
    }
};

// Written out instead of using QTEST_MAIN, because one preparation call has to come before the
// application object and the other after it.
int main(int argc, char **argv)
{
    prepareProcessBeforeApplication();
    QGuiApplication app(argc, argv);
    prepareProcessAfterApplication();
    TestPlayerScreenUi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_screen_ui_demo.moc"
