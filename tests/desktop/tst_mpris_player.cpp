/*
 * Calls MprisPlayer directly, without a bus, over a player page or a live screen, and compares
 * what it reports with what the scripted player was told to do. Commands go from MprisPlayer
 * through the screen to the fake player; changes come back as propertiesChanged and seeked, which
 * spies record. Units differ along that path: the media control side counts microseconds and
 * volume from 0 to 1, the fake player takes seeks in milliseconds, reports seconds and has volume
 * up to 100. The tests report playback on the fake player before they expect a playing status.
 */
#include "MprisFixture.h"
#include "TempDataHome.h"

#include "desktop/MprisPlayer.h"
#include "guide/GuideCache.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// What the desktop's media controls see of a player page and what their methods do to it, on a
// scripted player.
class TestMprisPlayer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataHome> m_home;
    // Kept for the whole run, unlike m_home, which is renewed for each test.
    QTemporaryDir m_covers;

    /// The cover cache holds "http://covers/held.jpg" and nothing else.
    QString coverFile(const QString &url) const
    {
        // The first live channel's logo resolves to the same file, so film and live rows can share
        // one expected art URL.
        if (url == u"http://covers/held.jpg"_s || url == u"http://logos/0.png"_s)
            return m_covers.filePath(u"held"_s);
        // A path comes back even for a cover that is not there, so the art entry has to depend on
        // the file existing and not on the path being non-empty.
        return m_covers.filePath(u"missing"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_covers.isValid());
        QFile held(m_covers.filePath(u"held"_s));
        QVERIFY(held.open(QIODevice::WriteOnly));
        // The tests compare just the file's URL, so a few bytes are enough. The local QFile closes
        // when this function ends, before the first test runs.
        held.write("\x89PNG");
    }
    void init() { m_home = std::make_unique<TempDataHome>(); }
    void cleanup() { m_home.reset(); }

    // Qt Test runs this before metadata() and repeats that test for each row. Column names and
    // types must match the QFETCH lines there.
    void metadata_data()
    {
        QTest::addColumn<PlayerRequest>("request");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("artist");
        QTest::addColumn<bool>("hasArt");
        QTest::addColumn<bool>("hasLength");

        PlayerRequest movie;
        movie.url = u"http://127.0.0.1:1/movie/demo/demo/1.mkv"_s;
        movie.title = u"Filme Demo"_s;
        movie.cover = u"http://covers/held.jpg"_s;
        QTest::addRow("movie: title, cover, length") << movie << u"Filme Demo"_s << QStringList() << true << true;

        PlayerRequest episode = movie;
        episode.title = u"Série Demo"_s;
        // The text before the dot becomes the title: "T1 E2 · O Retorno" is expected as "T1 E2",
        // while the series name moves to the artist.
        episode.subtitle = u"T1 E2 · O Retorno"_s;
        episode.seriesId = u"700001"_s;
        episode.cover = u"http://covers/not-fetched.jpg"_s;
        QTest::addRow("episode: the series as artist, no cover file yet")
            << episode << u"T1 E2"_s << QStringList{u"Série Demo"_s} << false << true;

        PlayerRequest live = ListSwitcher::channelRequest(0, u"Canal Zero"_s);
        QTest::addRow("live: the logo, no length") << live << u"Canal Zero"_s << QStringList() << true << false;
    }
    void metadata()
    {
        QFETCH(PlayerRequest, request);
        QFETCH(QString, title);
        QFETCH(QStringList, artist);
        QFETCH(bool, hasArt);
        QFETCH(bool, hasLength);
        QPointer<FakeMediaPlayer> player;
        auto page = makePlayerPage(request, &player);
        page->start();
        // The live row reports 5400 seconds too, so its missing mpris:length must come from the
        // request being live and not from an unknown duration.
        player->reportPlayingSmoothly(10, 5400);
        MprisPlayer mpris(page.get());
        mpris.setCoverFile([this](const QString &url) { return coverFile(url); });

        const QVariantMap metadata = mpris.metadata();
        QCOMPARE(metadata.value(u"xesam:title"_s).toString(), title);
        QCOMPARE(metadata.value(u"xesam:artist"_s).toStringList(), artist);
        // The id has to be stored as a D-Bus object path; a plain string would convert to an empty
        // path here and fail.
        QCOMPARE(metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(), mpris.trackId());
        QCOMPARE(metadata.contains(u"mpris:artUrl"_s), hasArt);
        if (hasArt)
            QCOMPARE(metadata.value(u"mpris:artUrl"_s).toString(),
                     QUrl::fromLocalFile(m_covers.filePath(u"held"_s)).toString());
        QCOMPARE(metadata.contains(u"mpris:length"_s), hasLength);
        // 5400 s times 1,000,000 is 5,400,000,000 microseconds, which does not fit in 32 bits.
        if (hasLength)
            QCOMPARE(metadata.value(u"mpris:length"_s).toLongLong(), 5'400'000'000LL);
        QCOMPARE(mpris.properties().value(u"CanSeek"_s).toBool(), !request.isLive);
        QCOMPARE(mpris.position(), 10'000'000LL);
    }

    void statusVolumeAndSeeking()
    {
        PlayerRequest movie;
        movie.url = u"http://127.0.0.1:1/movie/demo/demo/1.mkv"_s;
        movie.title = u"Filme Demo"_s;
        QPointer<FakeMediaPlayer> player;
        auto page = makePlayerPage(movie, &player);
        page->start();
        player->reportPlayingSmoothly(100, 600);
        MprisPlayer mpris(page.get());
        QSignalSpy changed(&mpris, &MprisPlayer::propertiesChanged);
        QSignalSpy seeked(&mpris, &MprisPlayer::seeked);
        QCOMPARE(mpris.playbackStatus(), u"Playing"_s);

        mpris.playPause();
        QCOMPARE(mpris.playbackStatus(), u"Paused"_s);
        // The whole map is compared, so a pause must announce the status and nothing else.
        QCOMPARE(changed.constLast().constFirst().toMap(), (QVariantMap{{u"PlaybackStatus"_s, u"Paused"_s}}));
        mpris.pause(); // already paused: stays
        QCOMPARE(mpris.playbackStatus(), u"Paused"_s);
        mpris.play();
        QCOMPARE(mpris.playbackStatus(), u"Playing"_s);

        // Seeking from the bus or from the page's own keys: Seeked with the new position.
        mpris.seek(30'000'000);
        // Seek is relative: 100 s plus 30,000,000 microseconds is 130 s, sent to the player as
        // 130,000 ms and announced as 130,000,000 microseconds.
        QCOMPARE(player->seeks.constLast(), 130'000);
        QCOMPARE(seeked.size(), 1);
        QCOMPARE(seeked.constLast().constFirst().toLongLong(), 130'000'000LL);
        page->seekBar()->seekBy(-10);
        QCOMPARE(seeked.size(), 2);
        player->reportPosition(120.2); // playing on: no jump
        QCOMPARE(seeked.size(), 2);
        // Unlike seek, this is an absolute position, and the track id must match the current one:
        // 42,000,000 microseconds becomes 42,000 ms.
        mpris.setPosition(mpris.trackId(), 42'000'000);
        QCOMPARE(player->seeks.constLast(), 42'000);
        mpris.setPosition(u"/com/pelmox/pc/track/999"_s, 1'000'000); // another track: ignored
        mpris.setPosition(mpris.trackId(), 601'000'000);           // past the end: ignored
        mpris.setPosition(mpris.trackId(), -1);
        // The three seeks are the step of +30 s, the step of -10 s and the jump to 42 s. The film
        // lasts 600 s, so 601 s is refused, as are the foreign track and the negative position.
        QCOMPARE(player->seeks.size(), 3);

        mpris.setVolume(0.4);
        QCOMPARE(page->overlay()->volume(), 40);
        QCOMPARE(mpris.properties().value(u"Volume"_s).toDouble(), 0.4);
        mpris.setVolume(7.0); // clamped
        QCOMPARE(page->overlay()->volume(), 100);
        // Muting has to read as volume 0 from outside, although the level was 100 just before.
        page->overlay()->toggleMute();
        QCOMPARE(mpris.volume(), 0.0);

        QSignalSpy closed(page.get(), &PlayerScreenController::closeRequested);
        // Stopping a page asks for it to be closed through a signal. The page object lives on, yet
        // the status must already be Stopped.
        mpris.stop();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(mpris.playbackStatus(), u"Stopped"_s);
        QVERIFY(!mpris.canGoNext());
    }

    void nextAndPreviousZapLiveChannels()
    {
        FakeMediaPlayer shared;
        shared.reportPlayingSmoothly(5, 0);
        ListSwitcher switcher(&shared, {u"Canal Zero"_s, u"Canal Um"_s, u"Canal Dois"_s});
        PlayerRequest request = ListSwitcher::channelRequest(0, u"Canal Zero"_s);
        request.fromLiveScreen = true;
        request.handedPlayer = &shared;
        request.channelSwitcher = &switcher;
        auto page = makePlayerPage(request);
        page->start();
        MprisPlayer mpris(page.get());
        QSignalSpy changed(&mpris, &MprisPlayer::propertiesChanged);
        // ListSwitcher wraps round, so both directions are open even on row 0. The live screen's
        // own list stops at its ends, as livePreview() checks.
        QVERIFY(mpris.canGoNext() && mpris.canGoPrevious());
        QVERIFY(!mpris.canSeek());
        const QString firstTrack = mpris.trackId();

        mpris.next();
        QCOMPARE(switcher.row, 1);
        QCOMPARE(mpris.metadata().value(u"xesam:title"_s).toString(), u"Canal Um"_s);
        // A new channel needs a new track id, or a late setPosition meant for the old one would be
        // accepted.
        QVERIFY(mpris.trackId() != firstTrack);
        QVERIFY(!changed.isEmpty());
        QVERIFY(changed.constLast().constFirst().toMap().contains(u"Metadata"_s));
        mpris.previous();
        mpris.previous();
        // From row 1 the two steps lead to 0 and then to -1, which the switcher wraps: (-1 % 3 +
        // 3) % 3 is 2.
        QCOMPARE(switcher.row, 2); // round the top
        mpris.seek(10'000'000);    // live: nothing to seek
        QCOMPARE(shared.seeks.size(), 0);
    }

    void livePreview()
    {
        QList<QPointer<FakeMediaPlayer>> players;
        auto live = makeLiveScreen(&players);
        live->setActive(true);
        // The player is created when the section opens, before a channel is chosen.
        QCOMPARE(players.size(), 1);
        MprisPlayer mpris(live.get());
        mpris.setCoverFile([this](const QString &url) { return coverFile(url); });
        QCOMPARE(mpris.playbackStatus(), u"Stopped"_s); // nothing previewed yet
        QVERIFY(mpris.metadata().isEmpty());
        QVERIFY(!mpris.canGoNext());

        // The screen fetched the first channel's guide: a programme runs now.
        const QDateTime now = QDateTime::currentDateTime();
        // Stored under stream id 3000, the id of row 0. The first entry began 600 s ago and ends
        // in 1200 s, so it is the one running; the second starts as it ends.
        GuideCache::instance().store(ServerCredentials(), u"3000"_s, // the screen has no account here
                                     {GuideEntry{u"Jornal da Manhã"_s, now.addSecs(-600), now.addSecs(1200)},
                                      GuideEntry{u"Depois"_s, now.addSecs(1200), now.addSecs(3000)}});
        QSignalSpy changed(&mpris, &MprisPlayer::propertiesChanged);
        live->clickChannel(0);
        FakeMediaPlayer *player = players.constFirst();
        player->reportPlayingSmoothly(3, 0);
        QCOMPARE(mpris.playbackStatus(), u"Playing"_s);
        QVariantMap metadata = mpris.metadata();
        QCOMPARE(metadata.value(u"xesam:title"_s).toString(), u"Canal Zero"_s);
        // For a live channel the running programme takes the artist's place.
        QCOMPARE(metadata.value(u"xesam:artist"_s).toStringList(), QStringList{u"Jornal da Manhã"_s});
        QCOMPARE(metadata.value(u"mpris:artUrl"_s).toString(),
                 QUrl::fromLocalFile(m_covers.filePath(u"held"_s)).toString());
        QVERIFY(!metadata.contains(u"mpris:length"_s));
        QCOMPARE(metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(), mpris.trackId());
        QVERIFY(!mpris.canSeek());
        QVERIFY(mpris.canGoNext());
        QVERIFY(!mpris.canGoPrevious()); // the list's first row: Up goes nowhere
        QVERIFY(changed.constLast().constFirst().toMap().contains(u"PlaybackStatus"_s));

        mpris.playPause();
        QVERIFY(!player->playing());
        QCOMPARE(mpris.playbackStatus(), u"Paused"_s);
        mpris.pause(); // already paused: stays
        QVERIFY(!player->playing());
        mpris.play();
        QCOMPARE(mpris.playbackStatus(), u"Playing"_s);

        // Next moves along the list as Down does: the row at once, the stream once the key settles.
        const QString firstTrack = mpris.trackId();
        mpris.next();
        QCOMPARE(live->currentRow(), 1);
        QTRY_COMPARE(live->preview()->channelName(), u"Canal Um"_s);
        // One open for the click and one for the settled step, on the same player.
        QCOMPARE(player->opened.size(), 2);
        metadata = mpris.metadata();
        QCOMPARE(metadata.value(u"xesam:title"_s).toString(), u"Canal Um"_s);
        QVERIFY(!metadata.contains(u"xesam:artist"_s)); // no guide known for it
        QVERIFY(!metadata.contains(u"mpris:artUrl"_s)); // no logo
        QVERIFY(mpris.trackId() != firstTrack);
        QVERIFY(changed.constLast().constFirst().toMap().contains(u"Metadata"_s));
        mpris.next();
        QTRY_COMPARE(live->preview()->channelName(), u"Canal Dois"_s);
        QVERIFY(!mpris.canGoNext()); // the last row
        mpris.next();
        // On the last row next() leaves the row where it is instead of wrapping to 0.
        QCOMPARE(live->currentRow(), 2);
        mpris.previous();
        QTRY_COMPARE(live->preview()->channelName(), u"Canal Um"_s);
        QCOMPARE(players.size(), 1); // one player throughout

        mpris.setVolume(0.5);
        // 0.5 on the media control side is 50 on the player.
        QCOMPARE(player->volumes.constLast(), 50.0);
        mpris.seek(10'000'000); // live: nothing to seek
        QVERIFY(player->seeks.isEmpty());

        // Stop ends the preview, as leaving the section does.
        mpris.stop();
        QVERIFY(!live->preview()->hasChannel());
        QCOMPARE(mpris.playbackStatus(), u"Stopped"_s);
        QVERIFY(mpris.metadata().isEmpty());
        // With the channel gone there is nothing to resume, so Play must be reported as
        // unavailable.
        QVERIFY(!mpris.properties().value(u"CanPlay"_s).toBool());
        // The guide cache is a shared instance that outlives this test, so the entries stored
        // above are removed.
        GuideCache::instance().clear();
    }
};

QTEST_MAIN(TestMprisPlayer)
#include "tst_mpris_player.moc"
