/*
 * Translates one source, a player page or a live TV preview, into player properties and turns
 * control calls back into actions on that source. Signals from the source lead to refresh, which
 * builds a full property map, compares it with the stored one and announces the difference.
 * Position stays out of that map: watchPosition compares successive positions with the passage of
 * time and reports jumps. Each constructor fills one of the two source pointers, and the methods
 * branch on which is set. Both are guarded pointers, so once the source is destroyed the queries
 * fall back to stopped, zero or false.
 */
#include "desktop/MprisPlayer.h"

#include "guide/GuideCache.h"
#include "livetv/LiveTvController.h"
#include "playback/AbstractMediaPlayer.h"
#include "player/PlayerScreenController.h"
#include "ui/CoverPipeline.h"

#include <QDateTime>

#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double microseconds = 1'000'000.0;
/// A position that moves further than this from where playing would have taken it was a seek.
constexpr double seekJumpSeconds = 2.0;
/// How often the preview's programme is read again: the guide changes with the clock, and the logo's
/// file appears once the cover cache has fetched it.
constexpr int previewClockMs = 15'000;

} // namespace

MprisPlayer::MprisPlayer(PlayerScreenController *screen, QObject *parent)
    : QObject(parent)
    , m_screen(screen)
    , m_coverFile([](const QString &url) { return CoverPipeline::instance().coverFilePath(url); })
{
    if (m_screen) {
        // These four signals share one signature, so their member pointers fit in one list. Each
        // leads to a full refresh, which stays silent when no value has changed.
        for (auto signal : {&PlayerScreenController::requestChanged, &PlayerScreenController::playbackChanged,
                            &PlayerScreenController::navigationChanged, &PlayerScreenController::exitingChanged}) {
            connect(m_screen, signal, this, &MprisPlayer::refresh);
        }
        connect(m_screen->overlay(), &PlayerOverlay::labelChanged, this, &MprisPlayer::refresh);
        connect(m_screen->menus(), &PlayerMenus::rateChanged, this, &MprisPlayer::refresh);
        connect(m_screen->seekBar(), &PlayerSeekBar::positionChanged, this, &MprisPlayer::watchPosition);
        // Takes the page's present position as the baseline, so opening a film that is already at
        // minute 40 is not reported as a seek from zero.
        m_lastPosition = m_screen->position();
    }
    // Has to run before watchPosition first reads the elapsed time, since a timer that was never
    // started has no meaningful value.
    m_sinceLastPosition.start();
    refresh();
}

MprisPlayer::MprisPlayer(LiveTvController *live, QObject *parent)
    : QObject(parent)
    , m_live(live)
    , m_coverFile([](const QString &url) { return CoverPipeline::instance().coverFilePath(url); })
{
    if (m_live) {
        ChannelPreviewController *preview = m_live->preview();
        connect(preview, &ChannelPreviewController::channelChanged, this, &MprisPlayer::refresh);
        connect(preview, &ChannelPreviewController::pictureChanged, this, &MprisPlayer::refresh);
        // The player is made once, when the screen first becomes active.
        connect(preview, &ChannelPreviewController::playerChanged, this, [this, preview] {
            if (AbstractMediaPlayer *player = preview->player()) {
                // The unique connection keeps a repeated playerChanged for the same player from
                // connecting twice and refreshing twice for one change.
                connect(player, &AbstractMediaPlayer::playingChanged, this, &MprisPlayer::refresh,
                        Qt::UniqueConnection);
                refresh();
            }
        });
        // Covers a preview whose player already exists, for which playerChanged may have been
        // emitted before this object began listening.
        if (AbstractMediaPlayer *player = preview->player())
            connect(player, &AbstractMediaPlayer::playingChanged, this, &MprisPlayer::refresh);
        connect(m_live, &LiveTvController::currentRowChanged, this, &MprisPlayer::refresh);
        connect(m_live, &LiveTvController::listChanged, this, &MprisPlayer::refresh);
        connect(&m_clock, &QTimer::timeout, this, &MprisPlayer::refresh);
        m_clock.start(previewClockMs);
    }
    m_sinceLastPosition.start();
    refresh();
}

LiveTvController *MprisPlayer::live() const
{
    return m_live;
}

// May return null even while a live screen is set, because the preview can exist before its player
// does. Callers have to check the result.
AbstractMediaPlayer *MprisPlayer::previewPlayer() const
{
    return m_live ? m_live->preview()->player() : nullptr;
}

bool MprisPlayer::previewShowsChannel() const
{
    return m_live && m_live->preview()->hasChannel();
}

// Gives a file URL when the cache names a file that exists at this moment, and an empty string
// otherwise. Callers then leave the art key out, and a later refresh can add it.
QString MprisPlayer::artFile(const QString &url) const
{
    if (url.isEmpty() || !m_coverFile)
        return {};
    const QString file = m_coverFile(url);
    return !file.isEmpty() && QFileInfo(file).isFile() ? QUrl::fromLocalFile(file).toString() : QString();
}

// Returns an empty map, without even a track id, while no channel is previewed. The artist and art
// entries are added when there is something to show, so their keys may be absent.
QVariantMap MprisPlayer::previewMetadata() const
{
    QVariantMap map;
    if (!previewShowsChannel())
        return map;
    const ChannelPreviewController *preview = m_live->preview();
    map.insert(u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(trackId())));
    map.insert(u"xesam:title"_s, preview->channelName());
    // The programme from the guide the screen has fetched already; nothing is asked for here.
    const ServerCredentials account = m_live->scope() ? m_live->scope()->credentials() : ServerCredentials();
    if (const std::optional<QList<GuideEntry>> guide = GuideCache::instance().fresh(account, preview->streamId())) {
        const std::optional<GuideEntry> now = currentGuideEntry(*guide, QDateTime::currentDateTime());
        if (now && !now->title.isEmpty())
            map.insert(u"xesam:artist"_s, QStringList{now->title});
    }
    const QString art = artFile(preview->channelLogo());
    if (!art.isEmpty())
        map.insert(u"mpris:artUrl"_s, art);
    return map;
}

// Refreshes at once because the art address in the metadata depends on this function. An empty
// function is accepted and means no art.
void MprisPlayer::setCoverFile(CoverFile coverFile)
{
    m_coverFile = std::move(coverFile);
    refresh();
}

// A preview counts as stopped when it has no channel, has failed or has no player yet. A page
// counts as stopped when it is gone or exiting; otherwise the playing flag decides between the
// other two states.
QString MprisPlayer::playbackStatus() const
{
    if (m_live) {
        const AbstractMediaPlayer *player = previewPlayer();
        if (!previewShowsChannel() || m_live->preview()->failed() || !player)
            return u"Stopped"_s;
        return player->playing() ? u"Playing"_s : u"Paused"_s;
    }
    if (!m_screen || m_screen->exiting())
        return u"Stopped"_s;
    return m_screen->playing() ? u"Playing"_s : u"Paused"_s;
}

// Uses a counter instead of the stream address because a D-Bus object path allows just letters,
// digits, underscores and slashes.
QString MprisPlayer::trackId() const
{
    return u"/com/pelmox/pc/track/%1"_s.arg(m_trackNumber);
}

QVariantMap MprisPlayer::metadata() const
{
    if (m_live)
        return previewMetadata();
    QVariantMap map;
    if (!m_screen)
        return map;
    const PlayerRequest &request = m_screen->request();
    map.insert(u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(trackId())));
    const bool episode = !request.isLive && !request.seriesId.isEmpty();
    // Keeps the part before the first middle dot: "T1 E2 · Piloto" becomes "T1 E2". If that part
    // is empty, the request's title is used alone, as for a film.
    const QString episodeLine = request.subtitle.section(u"·"_s, 0, 0).trimmed();
    if (episode && !episodeLine.isEmpty()) {
        map.insert(u"xesam:title"_s, episodeLine);
        map.insert(u"xesam:artist"_s, QStringList{request.title});
        map.insert(u"xesam:album"_s, request.title);
    } else {
        map.insert(u"xesam:title"_s, request.title);
    }
    const QString art = artFile(request.isLive ? request.channelLogo() : request.cover);
    if (!art.isEmpty())
        map.insert(u"mpris:artUrl"_s, art);
    // The length is left out while the duration is still zero. A duration of 90.5 seconds is sent
    // as 90500000 microseconds.
    if (!request.isLive && m_screen->duration() > 0)
        map.insert(u"mpris:length"_s, qlonglong(std::llround(m_screen->duration() * microseconds)));
    return map;
}

qlonglong MprisPlayer::position() const
{
    if (m_live) {
        const AbstractMediaPlayer *player = previewPlayer();
        return player && previewShowsChannel() ? qlonglong(std::llround(player->position() * microseconds)) : 0;
    }
    return m_screen ? qlonglong(std::llround(m_screen->position() * microseconds)) : 0;
}

// Converts the 0 to 100 scale to the interface's 0.0 to 1.0, so 65 becomes 0.65. A muted page
// reports 0.0 whatever level its overlay holds.
double MprisPlayer::volume() const
{
    if (m_live) {
        const AbstractMediaPlayer *player = previewPlayer();
        return player ? player->currentState().volume / 100.0 : 0.0;
    }
    if (!m_screen)
        return 0;
    const PlayerOverlay *overlay = m_screen->overlay();
    return overlay->muted() ? 0.0 : overlay->volume() / 100.0;
}

// Also serves as the guard for next, which relies on a true result to mean that the source it is
// about to use still exists.
bool MprisPlayer::canGoNext() const
{
    if (m_live)
        return previewShowsChannel() && m_live->canStep(1);
    return m_screen && m_screen->canGoNext();
}

bool MprisPlayer::canGoPrevious() const
{
    if (m_live)
        return previewShowsChannel() && m_live->canStep(-1);
    return m_screen && m_screen->canGoPrevious();
}

// False for a preview, where m_screen is null. seek and setPosition rely on this check before they
// dereference m_screen.
bool MprisPlayer::canSeek() const
{
    return m_screen && !m_screen->isLive();
}

void MprisPlayer::refresh()
{
    // What plays now, for the track id: the address (or the previewed stream), which a zap or another
    // page changes.
    QString key;
    if (m_screen)
        key = m_screen->request().url;
    else if (m_live)
        key = m_live->preview()->streamId();
    // Must come before the property map is built, because the metadata includes the track id. An
    // unchanged key keeps the number, so a pause or a volume change does not look like a new
    // track.
    if (key != m_trackKey) {
        m_trackKey = key;
        ++m_trackNumber;
    }
    // True for the preview and for a page showing a live channel. Both then report a rate of 1.0
    // with equal minimum and maximum, which tells clients that the speed cannot be changed.
    const bool live = m_live || (m_screen && m_screen->isLive());
    const bool controllable = m_live ? previewShowsChannel() : bool(m_screen);
    QVariantMap now{
        {u"PlaybackStatus"_s, playbackStatus()},
        {u"LoopStatus"_s, u"None"_s},
        {u"Rate"_s, m_screen && !live ? m_screen->menus()->rate() : 1.0},
        {u"Shuffle"_s, false},
        {u"Metadata"_s, metadata()},
        {u"Volume"_s, volume()},
        {u"MinimumRate"_s, live ? 1.0 : 0.5},
        {u"MaximumRate"_s, live ? 1.0 : 2.0},
        {u"CanGoNext"_s, canGoNext()},
        {u"CanGoPrevious"_s, canGoPrevious()},
        {u"CanPlay"_s, controllable},
        {u"CanPause"_s, controllable},
        {u"CanSeek"_s, canSeek()},
        {u"CanControl"_s, true},
    };
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A name missing from the stored map yields an invalid variant, which differs from every
        // value built above. The first refresh therefore counts all properties as changed.
        if (m_properties.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    // Stored before the signal goes out, so a receiver that calls properties() already gets the
    // new values.
    m_properties = std::move(now);
    if (!changed.isEmpty())
        Q_EMIT propertiesChanged(changed);
}

void MprisPlayer::watchPosition()
{
    if (!m_screen)
        return;
    const double now = m_screen->position();
    // Playing time is scaled by the rate. From 100 s, half a second at rate 2.0 predicts 101 s: a
    // reading of 101.2 is normal progress, while 111 is a seek. When paused, the prediction is the
    // last position itself.
    const double elapsed = m_screen->playing() ? m_sinceLastPosition.elapsed() / 1000.0 * m_screen->menus()->rate() : 0.0;
    const double expected = m_lastPosition + elapsed;
    // The baseline moves on with every reading, jump or not, so one seek is announced once and
    // small drifts do not add up.
    m_lastPosition = now;
    m_sinceLastPosition.restart();
    if (std::abs(now - expected) > seekJumpSeconds)
        Q_EMIT seeked(position());
}

// Both sources offer a toggle, so the current state is checked first. Without that check, a second
// Play would pause.
void MprisPlayer::play()
{
    if (m_live) {
        AbstractMediaPlayer *player = previewPlayer();
        if (player && previewShowsChannel() && !player->playing())
            player->playOrPause();
        return;
    }
    if (m_screen && !m_screen->playing())
        m_screen->togglePlayPause();
}

// The mirror of play: the toggle is used when something is playing, so a repeated Pause does not
// resume.
void MprisPlayer::pause()
{
    if (m_live) {
        AbstractMediaPlayer *player = previewPlayer();
        if (player && previewShowsChannel() && player->playing())
            player->playOrPause();
        return;
    }
    if (m_screen && m_screen->playing())
        m_screen->togglePlayPause();
}

void MprisPlayer::playPause()
{
    if (m_live) {
        AbstractMediaPlayer *player = previewPlayer();
        if (player && previewShowsChannel())
            player->playOrPause();
        return;
    }
    if (m_screen)
        m_screen->togglePlayPause();
}

void MprisPlayer::stop()
{
    // Stopping the preview ends its stream and forgets the channel, as leaving the section does.
    if (m_live) {
        m_live->preview()->stopPreview();
        return;
    }
    // Stopping closes the player page; from the live TV screen the preview goes on, as after Escape.
    if (m_screen)
        m_screen->closePlayer();
}

void MprisPlayer::next()
{
    if (!canGoNext())
        return;
    if (m_live)
        m_live->stepChannel(1);
    else
        m_screen->goNext();
}

void MprisPlayer::previous()
{
    if (!canGoPrevious())
        return;
    if (m_live)
        m_live->stepChannel(-1);
    else
        m_screen->goPrevious();
}

// Emits nothing itself. The jump is noticed by watchPosition when the seek bar reports its new
// position.
void MprisPlayer::seek(qlonglong offsetUs)
{
    if (canSeek())
        m_screen->seekBar()->seekBy(double(offsetUs) / microseconds);
}

void MprisPlayer::setPosition(const QString &trackId, qlonglong positionUs)
{
    // The track id rejects a request meant for what played before, for example one sent just ahead
    // of an episode change.
    if (!canSeek() || trackId != this->trackId() || positionUs < 0)
        return;
    const double target = double(positionUs) / microseconds;
    // A target past the end is ignored, not clamped. While the duration is unknown (zero), this
    // upper check is skipped.
    if (m_screen->duration() > 0 && target > m_screen->duration())
        return;
    // The seek bar is moved by an offset, so a target of 120 s from position 90 becomes a step of
    // 30.
    m_screen->seekBar()->seekBy(target - m_screen->position());
}

void MprisPlayer::setVolume(double volume)
{
    // Not-a-number would pass through std::clamp unchanged, so it is refused here together with
    // the infinities.
    if (!std::isfinite(volume))
        return;
    if (m_live) {
        if (AbstractMediaPlayer *player = previewPlayer()) {
            player->setVolume(std::clamp(volume, 0.0, 1.0) * 100.0);
            // Reads the properties again right after the change instead of waiting for the next
            // clock tick.
            refresh();
        }
        return;
    }
    if (m_screen)
        m_screen->overlay()->setVolumeLevel(volume * 100.0);
}
