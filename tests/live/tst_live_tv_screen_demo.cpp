#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "TempDataHome.h"
#include "WindowFixture.h"

#include "core/AppRoot.h"
#include "livetv/LiveTvController.h"
#include "playback/MpvLibrary.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QtTest>

using namespace Qt::StringLiterals;

// The live TV screen in a 1366 × 800 window under Xvfb against the demo server, with libmpv: zapping
// on one player, the hand-over to the player page without a new connection, a failing channel and a
// search. Screenshots go to the build folder.
class TestLiveTvScreenDemo : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<QQuickView> m_view;
    /// How far the screen's clock is ahead of the real one: each click moves it past the double click.
    qint64 m_clockAheadMs = 0;

    ServerCredentials account() const
    {
        nlohmann::ordered_json object = {{"username", "demo"}, {"password", "demo"},
                                         {"server_url", m_server.providerUrl().toStdString()}};
        return ServerCredentials(object);
    }
    QQuickItem *stack() const { return m_view->rootObject()->findChild<QQuickItem *>(u"rootPageStack"_s); }
    QQuickItem *screen() const { return stack()->findChild<QQuickItem *>(u"liveScreen"_s); }
    LiveTvController *live() const { return screen()->property("controller").value<LiveTvController *>(); }
    QQuickItem *find(const QString &name) const { return WindowFixture::find(screen(), name); }
    bool shown(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible() && item->opacity() > 0;
    }
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        WindowFixture::click(m_view.get(), item);
    }
    void clickChannel(int row)
    {
        QTRY_VERIFY(find(u"liveChannel_%1"_s.arg(row)));
        click(WindowFixture::find(find(u"liveChannel_%1"_s.arg(row)), u"channelTile"_s));
        m_clockAheadMs += 1000; // past the double click
    }
    void shoot(const QString &name)
    {
        QTest::qWait(400);
        const QImage image = m_view->grabWindow();
        QDir().mkpath(QStringLiteral(PELMOX_SCREENSHOT_DIR));
        QVERIFY(image.save(QStringLiteral(PELMOX_SCREENSHOT_DIR) + u"/"_s + name + u".png"_s));
    }
    int liveRequests() const { return DemoControl::requestCount(m_server.providerUrl(), u"/live"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(MpvLibrary::load());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_home = std::make_unique<TempDataHome>();
        AppRoot::instance().setCredentials(account());
        m_view = std::make_unique<QQuickView>();
        AppRoot::instance().setWindow(m_view.get());
        QVERIFY(WindowFixture::show(*m_view, QUrl(u"qrc:/harness/LiveTvHarness.qml"_s), QSize(1366, 800)));
        QVERIFY2(m_view->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL,
                 "Qt Quick is not drawing with OpenGL: video cannot be shown");
        QTRY_VERIFY_WITH_TIMEOUT(live()->loaded(), 30000);
        live()->setClock([this] { return QDateTime::currentMSecsSinceEpoch() + m_clockAheadMs; });
    }
    void cleanupTestCase()
    {
        m_view.reset();
        AppRoot::instance().setCredentials(std::nullopt);
    }

    void zapOnOnePlayerAndHandOver()
    {
        ChannelPreviewController *preview = live()->preview();
        QVERIFY(shown(u"previewIdle"_s));
        clickChannel(0);
        QVERIFY(preview->hasChannel());
        MediaPlayer *player = preview->mediaPlayer();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->loading(), 20000); // the first picture
        clickChannel(1);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->loading(), 20000);
        clickChannel(0);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->loading(), 20000);
        QCOMPARE(preview->mediaPlayer(), player);
        QCOMPARE(live()->findChildren<MediaPlayer *>().size(), 1); // never two pictures
        QTRY_VERIFY_WITH_TIMEOUT(shown(u"guidePanel"_s) && find(u"guidePanel"_s)->opacity() == 1, 10000);
        shoot(u"live-tv"_s);

        // A second click opens the player page on the running stream.
        DemoControl::clearRequests(m_server.providerUrl());
        clickChannel(0);
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);
        QVERIFY(AppRoot::instance().fullScreen());
        QQuickItem *surface = find(u"previewSurface"_s);
        QVERIFY(!surface || surface->parentItem() != find(u"previewBox"_s)->childItems().constFirst());
        // The picture goes on for a second without a new connection.
        const double handedOverAt = player->position();
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > handedOverAt + 1, 10000);
        QCOMPARE(liveRequests(), 0); // no new connection
        QVERIFY(player->playing());

        // Escape closes it: the preview goes on in its box and the window leaves full screen.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_VERIFY(!AppRoot::instance().fullScreen());
        QVERIFY(preview->hasChannel());
        QVERIFY(!player->isDisposed());
        QTRY_VERIFY(find(u"previewSurface"_s));
        QQuickItem *box = find(u"previewBox"_s);
        surface = find(u"previewSurface"_s);
        QTRY_COMPARE(surface->width(), box->width());
        QCOMPARE(liveRequests(), 0);
    }

    void failingChannelShowsUnavailable()
    {
        ChannelPreviewController *preview = live()->preview();
        const QString id = live()->channels()->at(3).id();
        // Its redirect target (resolved ahead by the background batch), its address and its ".m3u8".
        for (const QString &path : QStringList{u"/live-play/"_s + id + u"."_s, u"/live/demo/demo/"_s + id + u"."_s}) {
            QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, path},
                                                                              {u"fault"_s, u"status"_s},
                                                                              {u"status"_s, 404},
                                                                              {u"times"_s, -1}}));
        }
        clickChannel(3);
        QTRY_VERIFY_WITH_TIMEOUT(preview->failed(), 30000);
        QVERIFY(shown(u"previewFailed"_s));
        QVERIFY(!shown(u"previewFullScreenButton"_s));
        shoot(u"live-tv-failed"_s);

        DemoControl::clearFaults(m_server.providerUrl());
        click(find(u"previewRetryButton"_s));
        QVERIFY(!preview->failed());
        QVERIFY(preview->loading());
        QTRY_VERIFY(shown(u"previewLoading"_s)); // the spinner until the first picture
        QTRY_VERIFY_WITH_TIMEOUT(!preview->loading(), 20000);
        QVERIFY(!shown(u"previewLoading"_s));
    }

    void doubleClickOnARowNotPreviewedOpensFullScreen()
    {
        ChannelPreviewController *preview = live()->preview();
        const int row = 5;
        const QString id = live()->channels()->at(row).id();
        QVERIFY(preview->streamId() != id);
        QTRY_VERIFY(find(u"liveChannel_%1"_s.arg(row)));
        QQuickItem *tile = WindowFixture::find(find(u"liveChannel_%1"_s.arg(row)), u"channelTile"_s);
        QVERIFY(tile);
        // The first click previews it; the second, as a double click, opens it full screen on that stream.
        QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, WindowFixture::centreOf(tile).toPoint());
        QTRY_COMPARE(stack()->property("depth").toInt(), 2);
        QCOMPARE(preview->streamId(), id);
        QVERIFY(AppRoot::instance().fullScreen());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_COMPARE(stack()->property("depth").toInt(), 1);
        QTRY_VERIFY(!AppRoot::instance().fullScreen());
        QCOMPARE(preview->streamId(), id);
    }

    void searchFromTheField()
    {
        QQuickItem *field = find(u"liveSearchField"_s);
        click(field);
        for (const char key : {'c', 'a', 'n', 'a', 'l'})
            QTest::keyClick(m_view.get(), key);
        QTRY_COMPARE(live()->searchText(), u"canal"_s);
        QCOMPARE(live()->listKey(), u"?"_s);
        QVERIFY(live()->channels()->rowCount() > 0);
        shoot(u"live-tv-search"_s);
        // Choosing a category empties the field.
        click(find(u"liveCategory_"_s + live()->defaultCategory()));
        QTRY_COMPARE(live()->searchText(), QString());
        QCOMPARE(field->property("text").toString(), QString());
    }
};

QTEST_MAIN(TestLiveTvScreenDemo)
#include "tst_live_tv_screen_demo.moc"
