/*
 * Plays streams of a demo server through libmpv and checks what the player reports: state, tracks,
 * drawn frames, errors and the recovery steps after a failed open. One server process and one
 * window serve the whole run, while tests that draw or recover attach a fresh player, replacing
 * the one before. Failures are made by planting faults on the server, which are cleared after each
 * test, or by small local sockets. Playback is asynchronous, so the checks mostly poll with a
 * timeout and let the event loop deliver the player's signals.
 */
#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "VideoTestWindow.h"

#include "core/AppEntry.h"
#include "playback/MediaPlayer.h"
#include "playback/PlaybackRecovery.h"
#include "playback/RedirectCache.h"
#include "playback/ScreenSaverInhibitor.h"
#include "playback/StreamAddress.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QCoroTask>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>

using namespace Qt::StringLiterals;

// The demo server's movie is 2:30 long with audio and subtitles in "por" and "eng"; its live channels
// answer ".ts" with a redirect to an endless stream and ".m3u8" with a live playlist.
class TestMediaPlayer : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    // Built in initTestCase once the server runs, and dropped in cleanupTestCase. It owns the
    // attached player, so a pointer from newShownPlayer is valid only until the next attach or
    // until the window goes.
    std::unique_ptr<VideoTestWindow> m_window;

    // The extension picks the container of the same movie: mkv by default, mp4 for the test that
    // serves the bytes itself.
    QString movieUrl(const QString &extension = u"mkv"_s) const
    {
        return m_server.providerUrl() + u"/movie/demo/demo/100001."_s + extension;
    }
    QString liveTsUrl(int id = 1001) const { return m_server.providerUrl() + u"/live/demo/demo/%1.ts"_s.arg(id); }


    // Gives null when no player could be created, so callers check the result before using it. The
    // returned pointer is borrowed from the window.
    MediaPlayer *newShownPlayer(MediaPlayer::LogLevel level = MediaPlayer::LogLevel::Error)
    {
        MediaPlayer *player = m_window->attachNewPlayer(level);
        if (player) {
            // This has to come after the attach: the surface sets its own decoding mode when it
            // gets the player, and would override an earlier choice.
            player->disableHardwareDecoding();
            player->applyStreamOptions();
        }
        return player;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Goes first, as the addresses used by the tests are built from the running server's
        // providerUrl.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_window = std::make_unique<VideoTestWindow>();
        QVERIFY(m_window->exposed());
        QVERIFY2(m_window->drawsWithOpenGl(), "Qt Quick is not drawing with OpenGL: video cannot be shown");
    }
    // Runs after every test and every data row, also after a failed one, so a fault that was not
    // used up cannot spoil the next.
    void cleanup() { DemoControl::clearFaults(m_server.providerUrl()); }
    void cleanupTestCase() { m_window.reset(); }

    void initialMirrorValues()
    {
        // This player is never attached to a window, which is why its video output is still "null"
        // below.
        std::unique_ptr<MediaPlayer> player(MediaPlayer::createPlayer(MediaPlayer::LogLevel::Error));
        QVERIFY(player);
        const PlayerState &state = player->currentState();
        QCOMPARE(state.playing, false);
        QCOMPARE(state.position, 0.0);
        QCOMPARE(state.duration, 0.0);
        QCOMPARE(state.buffering, true);
        QCOMPARE(state.tracks.audio, PlayerTrack::pseudoTracks());
        QCOMPARE(state.tracks.subtitle, PlayerTrack::pseudoTracks());
        QCOMPARE(player->propertyText("vo"), u"null"_s); // not "libmpv" before a surface asks
        QCOMPARE(player->propertyText("sub-visibility"), u"no"_s);
        QCOMPARE(player->propertyText("cache-on-disk"), u"yes"_s);
        // 33554432 is 32 × 1024 × 1024 bytes, so 32 MiB.
        QCOMPARE(player->propertyText("demuxer-max-bytes"), u"33554432"_s);
        // After dispose the object still exists and can be asked for its state, but open refuses
        // and returns false.
        player->dispose();
        QVERIFY(player->isDisposed());
        QVERIFY(!player->open(MediaRequest::withBrowserAgent(movieUrl())));
    }

    void movieStartsAtItsStartPositionAndDraws()
    {
        MediaPlayer *player = newShownPlayer();
        QVERIFY(player);
        player->open(MediaRequest::withBrowserAgent(movieUrl(), 90));
        // The start position is in seconds: 90 of the movie's 150. The upper bound in the next
        // check, 96, leaves room for the time the polling takes.
        QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() >= 90, 15000);
        QVERIFY2(player->position() < 96, qPrintable(QString::number(player->position())));
        // The container need not state exactly 150 s, so a range around it is accepted; comparing
        // the range with true lets the check be polled.
        QTRY_COMPARE_WITH_TIMEOUT(player->duration() > 149 && player->duration() < 151, true, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!player->buffering(), 10000);
        QCOMPARE(player->propertyText("vo"), u"libmpv"_s);
        QCOMPARE(player->propertyText("hwdec"), u"no"_s); // set after the surface's own "auto"
        // The window's background is black, so lit pixels must come from video frames that reached
        // the screen, not merely from a player that reports progress.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->litFraction() > 0.2, 10000);
        QVERIFY(ScreenSaverInhibitor::instance().isInhibiting());

        // Seeks are absolute; the end pauses (keep-open), and play starts over from the beginning.
        player->seek(148'500);
        // seek takes milliseconds while position is in seconds: 148'500 is 1.5 s before the end of
        // the 150 s movie, so the end comes soon.
        QTRY_VERIFY_WITH_TIMEOUT(player->eofReached(), 15000);
        QTRY_VERIFY(!player->playing());
        QVERIFY(!ScreenSaverInhibitor::instance().isInhibiting());
        player->playOrPause();
        QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() < 5, 10000);
        player->playOrPause();
        QTRY_VERIFY(!player->playing());
    }

    void tracksAndSubtitles()
    {
        MediaPlayer *player = newShownPlayer();
        QVERIFY(player);
        player->open(MediaRequest::withBrowserAgent(movieUrl()));
        // Four entries are the two pseudo tracks followed by "por" and "eng", so indexes 2 and 3
        // are the real ones. The list holds only the pseudo tracks until the file has been read,
        // hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(player->tracks().subtitle.size() == 4, 15000);
        const PlayerTrackLists &tracks = player->tracks();
        QCOMPARE(tracks.audio.size(), 4);
        QCOMPARE(tracks.audio.mid(0, 2), PlayerTrack::pseudoTracks());
        QCOMPARE(trackLabel(tracks.audio.at(2)), u"Português · por"_s);
        QCOMPARE(trackLabel(tracks.subtitle.at(3)), u"English · eng"_s);
        // With no choice made by the test, the player must still report the real track in use, not
        // a pseudo one.
        QTRY_VERIFY(player->audioTrack().isReal());

        player->setSubtitleTrack(tracks.subtitle.at(2));
        QTRY_COMPARE(player->subtitleTrack().id, tracks.subtitle.at(2).id);
        // libmpv draws no subtitles itself; the text comes through for the surface to draw.
        QTRY_VERIFY_WITH_TIMEOUT(!player->subText().isEmpty(), 15000);
        QCOMPARE(player->propertyText("sub-visibility"), u"no"_s);

        // Turning subtitles off also has to clear the last text, or the surface would go on
        // drawing it.
        player->setSubtitleTrack(PlayerTrack::noTrack());
        QTRY_COMPARE(player->subtitleTrack().id, u"no"_s);
        QTRY_VERIFY(player->subText().isEmpty());

        player->setAudioTrack(tracks.audio.at(3));
        QTRY_COMPARE(player->audioTrack().id, tracks.audio.at(3).id);
    }

    void volumeAndRate()
    {
        MediaPlayer *player = newShownPlayer();
        QVERIFY(player);
        // No media is needed for these settings. The volume is kept within 0 to 100: 140 becomes
        // 100, -5 becomes 0, and 35 passes unchanged.
        player->setVolume(140);
        QTRY_COMPARE(player->currentState().volume, 100.0);
        player->setVolume(-5);
        QTRY_COMPARE(player->currentState().volume, 0.0);
        player->setVolume(35);
        QTRY_COMPARE(player->currentState().volume, 35.0);
        player->setRate(1.25);
        QTRY_COMPARE(player->currentState().rate, 1.25);
    }

    void cachePauseReturnsAfterFiveSeconds()
    {
        MediaPlayer *player = newShownPlayer();
        QVERIFY(player);
        player->open(MediaRequest::withBrowserAgent(movieUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 0.5, 15000);
        // Pausing on an empty cache is off while the stream starts, so that playback begins early.
        QCOMPARE(player->propertyText("cache-pause"), u"no"_s);
        QCOMPARE(player->propertyText("demuxer-lavf-probesize"), u"500000"_s);
        // Jumps to 6 s, past the five seconds in the test's name, so the test need not play up to
        // there; the setting is then polled until it is back on.
        player->seek(6'000);
        QTRY_COMPARE_WITH_TIMEOUT(player->propertyText("cache-pause"), u"yes"_s, 10000);
    }

    void failingMovieRaisesOneError()
    {
        MediaPlayer *player = newShownPlayer();
        QVERIFY(player);
        // The spy is in place before open, so an error raised early is not missed.
        QSignalSpy errors(player, &MediaPlayer::errorOccurred);
        player->open(MediaRequest::withBrowserAgent(m_server.providerUrl() + u"/movie/demo/demo/1.mp4"_s));
        QVERIFY(errors.wait(15000));
        QVERIFY(!errors.constFirst().constFirst().toString().isEmpty());
    }

    void liveTsFailureIsRetriedAsM3u8()
    {
        MediaPlayer *player = newShownPlayer();
        QVERIFY(player);
        // The fault matches any path with "/live/" but is used once: the ".ts" request takes the
        // 503, and the ".m3u8" retry, which also lies under "/live/", goes through.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}, {u"times"_s, 1}}));
        LiveRecoveryFlags flags;
        QStringList shown;
        const QString url = liveTsUrl();
        // Stands in for the full-screen player's error handler: a message is shown only when no
        // retry was started. The true tells retryFullScreen that the stream is live.
        connect(player, &MediaPlayer::errorOccurred, this, [&](const QString &message) {
            logPlayerError(message, {});
            if (!retryFullScreen(*player, flags, true, url))
                shown << message;
        });
        player->open(MediaRequest::withBrowserAgent(url));
        QTRY_VERIFY_WITH_TIMEOUT(flags.m3u8Tried, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 1, 20000);
        // Playback alone would not prove the fallback, so the address loaded in the end is
        // compared with the ".m3u8" form.
        QCOMPARE(player->propertyText("path"), m3u8Variant(url));
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
    }

    // Points the process's stderr at a temporary file, destroys the first of two players, plays a
    // stream with the second and searches what was printed.
    void nothingReachesStderrAfterTheFirstPlayerGoes()
    {
        // libmpv prints libavformat's messages (addresses included) to stderr once the instance that
        // first initialised libavformat is gone; the program must never get into that state.
        QTemporaryFile capture;
        QVERIFY(capture.open());
        // Text buffered earlier is written out first, so it goes to the real stderr and not into
        // the capture.
        std::fflush(stderr);
        const int savedStderr = dup(2);
        // Works on descriptor 2 itself, so output that libraries write straight to stderr is
        // caught as well, not just Qt's messages.
        dup2(capture.handle(), 2);
        {
            std::unique_ptr<MediaPlayer> first(MediaPlayer::createPlayer(MediaPlayer::LogLevel::Verbose));
            std::unique_ptr<MediaPlayer> second(MediaPlayer::createPlayer(MediaPlayer::LogLevel::Verbose));
            // The first player must go before the second opens anything, as this is the state
            // under test. The block then ends the second too, so messages from its shutdown are
            // captured before the file is read.
            first.reset();
            second->open(MediaRequest::withBrowserAgent(m_server.providerUrl() + u"/live/demo/demo/1006.m3u8"_s));
            QTRY_VERIFY_WITH_TIMEOUT(second->playing() && second->position() > 1, 20000);
        }
        // Flushed once more while descriptor 2 is still the file; otherwise buffered text would
        // miss the capture.
        std::fflush(stderr);
        dup2(savedStderr, 2);
        ::close(savedStderr);
        // The duplicated descriptor shares its offset with the file, which now stands after the
        // printed text, so reading has to go back to the start.
        capture.seek(0);
        const QByteArray printed = capture.readAll();
        // The account part of the stream addresses shows that an address leaked; "Opening '"
        // catches the message that would announce one.
        QVERIFY2(!printed.contains("/demo/demo/"), printed.constData());
        QVERIFY2(!printed.contains("Opening '"), printed.constData());
    }

    void refusedConnectionsAreErrors()
    {
        MediaPlayer *player = newShownPlayer();
        QVERIFY(player);
        quint16 closedPort = 0;
        {
            // Binding to port 0 gets a free port from the system; the probe closes at the end of
            // the block, so its number then belongs to a port where nobody listens.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedPort = probe.serverPort();
        }
        QStringList errors;
        connect(player, &MediaPlayer::errorOccurred, this, [&](const QString &message) { errors << message; });
        player->open(MediaRequest::withBrowserAgent(u"http://127.0.0.1:%1/live/a/b/1.ts"_s.arg(closedPort)));
        // Looks at all the messages collected so far, as the expected one need not come first. It
        // is a lambda so that each poll evaluates it again.
        const auto failedToOpen = [&] {
            return std::any_of(errors.cbegin(), errors.cend(), [](const QString &e) { return e.startsWith(u"Failed to open"); });
        };
        QTRY_VERIFY2_WITH_TIMEOUT(failedToOpen(), qPrintable(errors.join(u" | "_s)), 15000);
    }

    void movieErrorIsNotRetried()
    {
        MediaPlayer *player = newShownPlayer();
        QVERIFY(player);
        LiveRecoveryFlags flags;
        const QString url = m_server.providerUrl() + u"/movie/demo/demo/1.mp4"_s;
        QSignalSpy errors(player, &MediaPlayer::errorOccurred);
        player->open(MediaRequest::withBrowserAgent(url));
        QVERIFY(errors.wait(15000));
        // Here the recovery is called by hand after the error. With false for a stream that is not
        // live it must decline and leave the flags untouched.
        QVERIFY(!retryFullScreen(*player, flags, false, url));
        QVERIFY(!flags.m3u8Tried);
    }

    void liveZapFirstFrame()
    {
        // The verbose level is needed because the first frame is recognised by a line of the
        // player's log.
        MediaPlayer *player = newShownPlayer(MediaPlayer::LogLevel::Verbose);
        QVERIFY(player);
        bool firstFrame = false;
        connect(player, &MediaPlayer::logMessage, this, [&](const QString &, const QString &, const QString &text) {
            if (text.contains(u"first video frame"))
                firstFrame = true;
        });
        player->open(MediaRequest::withBrowserAgent(liveTsUrl(1002)));
        QTRY_VERIFY_WITH_TIMEOUT(firstFrame, 15000);
        // The log line only says that a frame exists; this checks that it was drawn in the window.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->litFraction() > 0.2, 10000);
        // stop unloads the stream but, unlike dispose, leaves a player that can open another.
        player->stop();
        // Stopped: nothing loaded any more, and the player is still usable.
        QTRY_COMPARE(player->propertyText("idle-active"), u"yes"_s);
        QTRY_COMPARE(player->duration(), 0.0);
        QVERIFY(!player->isDisposed());
    }

    void midPlayConnectionFailureIsAnError()
    {
        // libavformat's own failures ("tcp: ...") reach the player through the process-wide log sink:
        // a movie whose server goes away mid-play reports them.
        const QByteArray movie = DemoControl::call(movieUrl(u"mp4"_s), "GET");
        // The movie has to be far larger than the 300 kB sent at first, so that the player still
        // needs data when the server goes away.
        QVERIFY(movie.size() > 1'000'000);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Guarded pointers, as a socket may be deleted before the loop below reaches it.
        QList<QPointer<QTcpSocket>> connections;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connections << socket;
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [socket, request, &movie] {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    qsizetype from = 0;
                    // The prefix "Range: bytes=" has 13 characters, so the number runs from at +
                    // 13 to the next '-': "Range: bytes=500000-" gives 500000. Without the header,
                    // from stays 0 and the whole file is answered.
                    if (const qsizetype at = request->indexOf("Range: bytes="); at >= 0)
                        from = request->mid(at + 13, request->indexOf('-', at + 13) - at - 13).toLongLong();
                    request->clear();
                    // For a movie of 1200000 bytes and from = 500000, the header reads "bytes
                    // 500000-1199999/1200000"; the last position is counted from 0, hence the
                    // minus one.
                    QByteArray head = from > 0 ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes "
                                                     + QByteArray::number(from) + '-' + QByteArray::number(movie.size() - 1)
                                                     + '/' + QByteArray::number(movie.size()) + "\r\n"
                                               : QByteArray("HTTP/1.1 200 OK\r\n");
                    // The length promises everything from the requested position on, even when
                    // only the first part is sent, so the client keeps the connection open and
                    // waits for the rest.
                    head += "Content-Type: video/mp4\r\nAccept-Ranges: bytes\r\nContent-Length: "
                            + QByteArray::number(movie.size() - from) + "\r\n\r\n";
                    // From the start only the first 300 kB come, then the connection idles.
                    socket->write(head + movie.mid(from, from == 0 ? 300'000 : -1));
                });
            }
        });
        MediaPlayer *player = newShownPlayer();
        QVERIFY(player);
        QStringList errors;
        connect(player, &MediaPlayer::errorOccurred, this, [&](const QString &message) { errors << message; });
        player->open(MediaRequest::withBrowserAgent(u"http://127.0.0.1:%1/movie/a/b/1.mp4"_s.arg(server.serverPort())));
        // Playback past 2 s without errors shows that the later ones come from the lost connection
        // and not from the way this server answers.
        QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 2, 15000);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u" | "_s)));

        // Closing the listener makes new connections fail, and aborting the sockets cuts the
        // transfers still open. Without both, the player could go on or connect again.
        server.close();
        for (const QPointer<QTcpSocket> &connection : std::as_const(connections)) {
            if (connection)
                connection->abort();
        }
        const auto tcpError = [&] {
            return std::any_of(errors.cbegin(), errors.cend(), [](const QString &e) { return e.startsWith(u"tcp:"); });
        };
        QTRY_VERIFY2_WITH_TIMEOUT(tcpError(), qPrintable(errors.join(u" | "_s)), 15000);
    }

    void previewRecoveryChain_data()
    {
        QTest::addColumn<int>("failingOpens"); ///< of: the cached redirect target, the plain ".ts", its ".m3u8"
        QTest::addColumn<QString>("playsOn");  ///< the address that plays in the end; empty: unavailable
        QTest::addRow("cached target fails: plain address") << 1 << u"ts"_s;
        QTest::addRow("plain fails too: .m3u8") << 2 << u"m3u8"_s;
        QTest::addRow("all fail: unavailable") << 3 << QString();
    }
    // Fills the redirect cache, makes the first one, two or three addresses of the chain fail, and
    // checks where the preview ends and how many retries it took.
    void previewRecoveryChain()
    {
        QFETCH(int, failingOpens);
        QFETCH(QString, playsOn);
        const QString id = u"1007"_s;
        const QUrl provider(m_server.providerUrl());
        const ServerCredentials account = DemoControl::credentials(quint16(provider.port()));
        const CatalogItem channel(CatalogKind::canais, id, u"Canal Sete"_s);
        const QString plainUrl = streamUrl(channel, account);

        // The cache is shared by the whole process, so a target from an earlier row must not
        // remain. It is then filled by resolving the redirect, and waitFor blocks until that is
        // done, so pickLiveUrl finds the target.
        RedirectCache::instance().clear();
        QCoro::waitFor(resolveLiveRedirect(id, account));
        const PickedLiveUrl picked = pickLiveUrl(channel, account);
        QVERIFY(picked.usedResolvedUrl);
        QVERIFY(picked.url.contains(u"/live-play/"_s));

        // The cached target and the plain address's own redirect both land on /live-play/.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live-play/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}, {u"times"_s, qMin(failingOpens, 2)}}));
        // The third failure sits on another path: for 3, qMin(3, 2) plants two faults on
        // /live-play/, and this one makes the ".m3u8" fail as well.
        if (failingOpens == 3)
            QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live/demo/demo/1007.m3u8"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}}));

        MediaPlayer *player = newShownPlayer(MediaPlayer::LogLevel::Verbose);
        QVERIFY(player);
        LiveRecoveryFlags flags;
        // The recovery has to know that playback began with the cached target; that is what gives
        // it the plain address as an extra step before the ".m3u8".
        flags.usedResolvedUrl = picked.usedResolvedUrl;
        int retries = 0;
        int unavailable = 0;
        connect(player, &MediaPlayer::errorOccurred, this, [&](const QString &message) {
            logPreviewError(message, {});
            if (retryPreview(*player, flags, id, plainUrl) == PreviewRecovery::Retried)
                ++retries;
            else
                ++unavailable;
        });
        player->open(MediaRequest::withBrowserAgent(picked.url));

        if (playsOn.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(unavailable > 0, 30000);
            // Two retries, plain address and ".m3u8", come before the chain gives up; the first
            // failure to find no step left makes it unavailable.
            QCOMPARE(retries, 2);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 1, 30000);
            QCOMPARE(unavailable, 0);
            // Each failed open costs one retry: one failure ends on the plain address, two on its
            // ".m3u8".
            QCOMPARE(retries, failingOpens);
            QCOMPARE(player->propertyText("path"), playsOn == u"ts" ? plainUrl : m3u8Variant(plainUrl));
        }
        QVERIFY(!flags.usedResolvedUrl);
        // Only from the second failure on is the ".m3u8" reached; with one, the plain address
        // plays and the flag stays false.
        QCOMPARE(flags.m3u8Tried, failingOpens >= 2);
        QVERIFY(!RedirectCache::instance().freshLocation(account, id)); // the failed target is forgotten
    }

    void playlistNamingLocalFilesOpensNothingLocal_data()
    {
        // Segment addresses of the channel's ".m3u8" ("{dir}": a folder of this test); none: the demo
        // server's own playlist, which plays.
        QTest::addColumn<QStringList>("segments");
        QTest::addRow("the demo playlist plays") << QStringList();
        QTest::addRow("a media file on disk") << QStringList{u"file://{dir}/segmento.ts"_s};
        QTest::addRow("the preferences file") << QStringList{u"file://{dir}/preferencias.json"_s};
        QTest::addRow("a pipe") << QStringList{u"file://{dir}/fila.ts"_s};
        // Two spellings of the same device address, with three slashes and with one, as both name
        // a local file.
        QTest::addRow("a device") << QStringList{u"file:///dev/zero"_s, u"file:/dev/zero"_s};
    }
    // Serves a playlist whose segments point at local files and checks, from the player and from
    // the file system, that none of them was opened. The row without segments plays the normal
    // playlist over the same route, which shows that the other rows fail because of their
    // segments.
    void playlistNamingLocalFilesOpensNothingLocal()
    {
        QFETCH(QStringList, segments);
        // A real segment of the demo stream (it would play if it were read), a preferences file, a pipe.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray segment = DemoControl::call(m_server.providerUrl() + u"/hls/1008/0.ts"_s, "GET");
        // The segment must hold real video, or a player that did read it would fail to play it and
        // the check for playback would prove nothing.
        QVERIFY(segment.size() > 10'000);
        for (const auto &[name, bytes] : {std::pair{u"segmento.ts"_s, segment},
                                          std::pair{u"preferencias.json"_s, QByteArray(R"({"progresso": {}})")}}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const QByteArray fifo = QFile::encodeName(dir.filePath(u"fila.ts"_s));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // Non-blocking, so that the reading loop below ends when no events are left instead of
        // hanging.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        // A failed check returns from the function at once; the guard closes the watch on every
        // such way out.
        auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        // The watch starts only after the test has made its own files, whose opening would
        // otherwise be recorded. It covers the folder, so the rows with /dev/zero rest on the
        // playback checks alone.
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_OPEN | IN_ACCESS) >= 0);

        const QString id = u"1008"_s;
        const ServerCredentials account = DemoControl::credentials(quint16(QUrl(m_server.providerUrl()).port()));
        const QString plainUrl = streamUrl(CatalogItem(CatalogKind::canais, id, u"Canal Oito"_s), account);
        RedirectCache::instance().clear();
        // The plain address fails, so the channel's playlist is asked for.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live/demo/demo/1008.ts"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}}));
        if (!segments.isEmpty()) {
            QJsonArray addresses;
            // replace changes the string in place, so it works on a copy of each address; "{dir}"
            // becomes the folder's real path, and addresses without it stay as they are.
            for (const QString &address : std::as_const(segments))
                addresses.append(QString(address).replace(u"{dir}"_s, dir.path()));
            QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live/demo/demo/1008.m3u8"_s}, {u"fault"_s, u"localsegments"_s}, {u"segments"_s, addresses}}));
        }

        MediaPlayer *player = newShownPlayer(MediaPlayer::LogLevel::Verbose);
        QVERIFY(player);
        LiveRecoveryFlags flags;
        int unavailable = 0;
        QStringList errors;
        connect(player, &MediaPlayer::errorOccurred, this, [&](const QString &message) {
            errors << message;
            // The plain address is opened directly, so the first failure leads to the ".m3u8" and
            // a failure of that one to the unavailable state.
            if (retryPreview(*player, flags, id, plainUrl) == PreviewRecovery::Unavailable)
                ++unavailable;
        });
        player->open(MediaRequest::forLive(plainUrl));
        if (segments.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 1, 30000);
            QCOMPARE(player->propertyText("path"), m3u8Variant(plainUrl));
            QCOMPARE(unavailable, 0);
            return;
        }
        // The channel fails into its unavailable state, and never played.
        bool played = false;
        // Remembers that playback once got past 0.5 s, even if it stops again before the next poll
        // looks.
        connect(player, &MediaPlayer::positionChanged, this, [&] { played = played || player->position() > 0.5; });
        // Waits for either outcome, so a local file that does play fails the test at once and not
        // after the timeout.
        QTRY_VERIFY2_WITH_TIMEOUT(unavailable > 0 || played, qPrintable(errors.join(u" | "_s)), 30000);
        QVERIFY2(!played, "a local file was played");
        // Shows that the playlist was really asked for; without it, an empty list of opened files
        // would mean nothing.
        QVERIFY(flags.m3u8Tried);

        // Nothing in the folder was opened, and nobody waits on the pipe's other end.
        QStringList opened;
        // Events are read in place through a cast, so the buffer needs the alignment of the event
        // type.
        alignas(inotify_event) char buffer[4096];
        // One read can return several events packed one after another, and reading goes on until
        // the queue is empty.
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                opened << QString::fromLocal8Bit(event->len ? event->name : "");
                // An event is a fixed header followed by len bytes of name, so the next one starts
                // after both; len is 0 when there is no name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        // Opening a pipe for writing without blocking succeeds only while someone has it open for
        // reading, so a valid descriptor means that a reader got in.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        const bool readerWaits = writer >= 0;
        if (writer >= 0)
            ::close(writer); // lets a reader that got in go (it reads the end)
        // Stops the player before the checks, since a failed one returns from the test.
        player->stop();
        QVERIFY2(opened.isEmpty(), qPrintable(u"opened: "_s + opened.join(u", "_s)));
        QVERIFY2(!readerWaits, "the pipe was opened");
        // (The watch does see an open: this test's own.)
        QVERIFY(QFile(dir.filePath(u"segmento.ts"_s)).open(QIODevice::ReadOnly));
        // If the watch missed even this open, the empty list above would be no evidence.
        QVERIFY(::read(watch, buffer, sizeof buffer) > 0);
    }
};

// Written out instead of using a QTEST macro because the program's own preparation runs on both
// sides of creating the application. The test is made last and so destroyed first, together with
// its server process, while the application still exists.
int main(int argc, char **argv)
{
    prepareProcessBeforeApplication();
    QGuiApplication app(argc, argv);
    prepareProcessAfterApplication();
    TestMediaPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_player_demo.moc"
