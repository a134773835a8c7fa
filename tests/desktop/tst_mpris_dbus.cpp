/*
 * Puts a playing page, and then a live preview, on the session bus and checks them with gdbus, so
 * names, types and text are compared as another process receives them. The service is created
 * before the screens and is not handed any: its bus name must appear once something plays and go
 * when the page is released or the section is left. Reads and method calls share one helper that
 * keeps the event loop running, because the service being asked lives in the waiting process.
 * Effects of a call are then checked on the scripted player, the switcher or the live screen.
 */
#include "MprisFixture.h"
#include "TempDataHome.h"

#include "desktop/MprisService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The media controls as the desktop sees them: run under dbus-run-session, the test publishes a
// playing live page and drives it with gdbus, a separate bus client.
class TestMprisDbus : public QObject
{
    Q_OBJECT

    /// Runs gdbus against our name while this process keeps answering the bus.
    static QString gdbus(const QStringList &arguments)
    {
        QProcess process;
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(u"gdbus"_s, arguments);
        if (!process.waitForStarted(5000))
            return u"<gdbus did not start>"_s;
        // The wait runs an event loop, and that loop is what answers the call gdbus has just sent.
        // A blocking wait such as QProcess::waitForFinished would leave the service unable to
        // reply.
        if (!finished.wait(10000))
            return u"<gdbus timed out>"_s;
        // Error output is joined in so that a D-Bus error shows up in the failed comparison.
        // Trimming drops the newline after the reply.
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    }
    // The answer is GVariant text: a one-element tuple around a variant. The string Playing reads
    // (<'Playing'>,) and a true flag reads (<true>,).
    static QString getProperty(const QString &interface, const QString &name)
    {
        return gdbus({u"call"_s, u"--session"_s, u"--dest"_s, QString(MprisService::serviceName), u"--object-path"_s,
                      QString(MprisService::objectPath), u"--method"_s, u"org.freedesktop.DBus.Properties.Get"_s,
                      interface, name});
    }
    // A method without a result answers with the empty tuple "()", so comparing with that proves
    // the call went through without an error.
    static QString callPlayer(const QString &method)
    {
        return gdbus({u"call"_s, u"--session"_s, u"--dest"_s, QString(MprisService::serviceName), u"--object-path"_s,
                      QString(MprisService::objectPath), u"--method"_s, u"org.mpris.MediaPlayer2.Player."_s + method});
    }
    static bool nameOwned()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString(MprisService::serviceName));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
        if (QStandardPaths::findExecutable(u"gdbus"_s).isEmpty())
            QSKIP("gdbus is not installed");
    }

    void publishedWhilePlaying()
    {
        TempDataHome home;
        MprisService service;
        QVERIFY(!nameOwned()); // nothing plays yet

        // Player and switcher are declared before the page, so they are destroyed after it; the
        // request carries pointers to both.
        FakeMediaPlayer shared;
        shared.reportPlayingSmoothly(5, 0);
        ListSwitcher switcher(&shared, {u"Canal Zero"_s, u"Canal Um"_s, u"Canal Dois"_s});
        PlayerRequest request = ListSwitcher::channelRequest(0, u"Canal Zero"_s);
        request.fromLiveScreen = true;
        request.handedPlayer = &shared;
        request.channelSwitcher = &switcher;
        auto page = makePlayerPage(request);
        page->start();
        QVERIFY(nameOwned());
        QCOMPARE(service.heldName(), QString(MprisService::serviceName));

        QCOMPARE(getProperty(u"org.mpris.MediaPlayer2"_s, u"Identity"_s), u"(<'Pelmox'>,)"_s);
        QCOMPARE(getProperty(u"org.mpris.MediaPlayer2"_s, u"DesktopEntry"_s), u"(<'com.pelmox.pc'>,)"_s);
        const QString metadata = getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"Metadata"_s);
        QVERIFY2(metadata.contains(u"'xesam:title': <'Canal Zero'>"_s), qPrintable(metadata));
        QVERIFY2(metadata.contains(u"'mpris:trackid': <objectpath '/com/pelmox/pc/track/"_s), qPrintable(metadata));
        QVERIFY2(!metadata.contains(u"mpris:length"_s), qPrintable(metadata)); // live: no length
        QCOMPARE(getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"PlaybackStatus"_s), u"(<'Playing'>,)"_s);
        QCOMPARE(getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"CanGoNext"_s), u"(<true>,)"_s);

        // PlayPause pauses.
        QCOMPARE(callPlayer(u"PlayPause"_s), u"()"_s);
        // Polled, so the test does not depend on whether the pause lands before or after gdbus has
        // its reply.
        QTRY_VERIFY(!shared.playing());
        QCOMPARE(getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"PlaybackStatus"_s), u"(<'Paused'>,)"_s);

        // Next zaps: the shared player opens the next channel and the metadata follows.
        QCOMPARE(callPlayer(u"Next"_s), u"()"_s);
        QTRY_COMPARE(switcher.row, 1);
        // The name has no part in the URL, so an empty one will do: row 1 gives stream id 3001.
        QCOMPARE(shared.opened.constLast().url, ListSwitcher::channelRequest(1, {}).url);
        QVERIFY(getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"Metadata"_s).contains(u"<'Canal Um'>"_s));
        QCOMPARE(callPlayer(u"Previous"_s), u"()"_s);
        QTRY_COMPARE(switcher.row, 0);

        // The page goes: the name goes with it.
        page->release();
        // The page object still exists here: its own release() gave up the name, not its
        // destructor.
        QVERIFY(!nameOwned());
    }

    void previewPublishedUnderThePlayerPage()
    {
        TempDataHome home;
        MprisService service;
        QList<QPointer<FakeMediaPlayer>> players;
        auto live = makeLiveScreen(&players);
        live->setActive(true);
        QVERIFY(!nameOwned()); // the section is open, no channel yet

        live->clickChannel(0);
        // This plain pointer stays usable for the whole test because the preview keeps one player,
        // which the count near the end confirms.
        FakeMediaPlayer *player = players.constFirst();
        player->reportPlayingSmoothly(2, 0);
        QVERIFY(nameOwned());
        QString metadata = getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"Metadata"_s);
        QVERIFY2(metadata.contains(u"'xesam:title': <'Canal Zero'>"_s), qPrintable(metadata));
        QVERIFY2(!metadata.contains(u"mpris:length"_s), qPrintable(metadata));
        QCOMPARE(getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"PlaybackStatus"_s), u"(<'Playing'>,)"_s);
        QCOMPARE(getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"CanSeek"_s), u"(<false>,)"_s);

        // PlayPause pauses the preview; Next moves to the list's next channel and previews it.
        QCOMPARE(callPlayer(u"PlayPause"_s), u"()"_s);
        QTRY_VERIFY(!player->playing());
        QCOMPARE(getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"PlaybackStatus"_s), u"(<'Paused'>,)"_s);
        QCOMPARE(callPlayer(u"Next"_s), u"()"_s);
        // The stream follows the row only after the settle time of 20 ms set in makeLiveScreen,
        // hence the polling.
        QTRY_COMPARE(live->preview()->channelName(), u"Canal Um"_s);
        QCOMPARE(live->currentRow(), 1);
        QVERIFY(getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"Metadata"_s).contains(u"<'Canal Um'>"_s));

        // Full screen: the player page takes over on the same player; closing it gives the preview back.
        QSignalSpy fullScreen(live->preview(), &ChannelPreviewController::fullScreenRequested);
        live->openCurrentChannel();
        QCOMPARE(fullScreen.size(), 1);
        auto page = makePlayerPage(fullScreen.constFirst().constFirst().value<PlayerRequest>());
        page->start();
        QVERIFY(page->handedOver());
        // Preview and page both show "Canal Um", so the title cannot tell them apart; comparing
        // the screen pointer does.
        QCOMPARE(service.player()->screen(), page.get());
        QVERIFY(getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"Metadata"_s).contains(u"<'Canal Um'>"_s));
        QCOMPARE(callPlayer(u"Next"_s), u"()"_s); // the page zaps round the list
        // The page zaps from row 1 to row 2, and the live screen underneath must follow.
        QTRY_COMPARE(live->preview()->channelName(), u"Canal Dois"_s);
        page->closePlayer();
        page->release();
        QVERIFY(nameOwned());
        QVERIFY(service.player() && service.player()->live() == live.get());
        metadata = getProperty(u"org.mpris.MediaPlayer2.Player"_s, u"Metadata"_s);
        QVERIFY2(metadata.contains(u"<'Canal Dois'>"_s), qPrintable(metadata));
        // Going to full screen and back created no second player.
        QCOMPARE(players.size(), 1);

        // Leaving the section stops the preview: the name goes.
        live->setActive(false);
        QVERIFY(!nameOwned());
    }
};

QTEST_MAIN(TestMprisDbus)
#include "tst_mpris_dbus.moc"
