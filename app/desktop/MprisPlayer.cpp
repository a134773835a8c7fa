#include "desktop/MprisPlayer.h"

#include "playback/PlayerScreenController.h"
#include "ui/CoverPipeline.h"

#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double microseconds = 1'000'000.0;
/// A position that moves further than this from where playing would have taken it was a seek.
constexpr double seekJumpSeconds = 2.0;

} // namespace

MprisPlayer::MprisPlayer(PlayerScreenController *screen, QObject *parent)
    : QObject(parent)
    , m_screen(screen)
    , m_coverFile([](const QString &url) { return CoverPipeline::instance().coverFilePath(url); })
{
    if (m_screen) {
        for (auto signal : {&PlayerScreenController::requestChanged, &PlayerScreenController::playbackChanged,
                            &PlayerScreenController::labelChanged, &PlayerScreenController::navigationChanged,
                            &PlayerScreenController::rateChanged, &PlayerScreenController::controlsChanged}) {
            connect(m_screen, signal, this, &MprisPlayer::refresh);
        }
        connect(m_screen, &PlayerScreenController::positionChanged, this, &MprisPlayer::watchPosition);
        m_lastPosition = m_screen->position();
    }
    m_sinceLastPosition.start();
    refresh();
}

void MprisPlayer::setCoverFile(CoverFile coverFile)
{
    m_coverFile = std::move(coverFile);
    refresh();
}

QString MprisPlayer::playbackStatus() const
{
    if (!m_screen || m_screen->exiting())
        return u"Stopped"_s;
    return m_screen->playing() ? u"Playing"_s : u"Paused"_s;
}

QString MprisPlayer::trackId() const
{
    return u"/com/pelmox/pc/track/%1"_s.arg(m_trackNumber);
}

QVariantMap MprisPlayer::metadata() const
{
    QVariantMap map;
    if (!m_screen)
        return map;
    const PlayerRequest &request = m_screen->request();
    map.insert(u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(trackId())));
    const bool episode = !request.isLive && !request.seriesId.isEmpty();
    const QString episodeLine = request.subtitle.section(u"·"_s, 0, 0).trimmed();
    if (episode && !episodeLine.isEmpty()) {
        map.insert(u"xesam:title"_s, episodeLine);
        map.insert(u"xesam:artist"_s, QStringList{request.title});
        map.insert(u"xesam:album"_s, request.title);
    } else {
        map.insert(u"xesam:title"_s, request.title);
    }
    const QString art = request.isLive ? request.channelLogo() : request.cover;
    if (!art.isEmpty() && m_coverFile) {
        const QString file = m_coverFile(art);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            map.insert(u"mpris:artUrl"_s, QUrl::fromLocalFile(file).toString());
    }
    if (!request.isLive && m_screen->duration() > 0)
        map.insert(u"mpris:length"_s, qlonglong(std::llround(m_screen->duration() * microseconds)));
    return map;
}

qlonglong MprisPlayer::position() const
{
    return m_screen ? qlonglong(std::llround(m_screen->position() * microseconds)) : 0;
}

double MprisPlayer::volume() const
{
    if (!m_screen)
        return 0;
    return m_screen->muted() ? 0.0 : m_screen->volume() / 100.0;
}

bool MprisPlayer::canGoNext() const
{
    return m_screen && m_screen->canGoNext();
}

bool MprisPlayer::canGoPrevious() const
{
    return m_screen && m_screen->canGoPrevious();
}

bool MprisPlayer::canSeek() const
{
    return m_screen && !m_screen->isLive();
}

void MprisPlayer::refresh()
{
    if (m_screen) {
        // What plays now, for the track id: the address, which a zap or another page changes.
        const QString key = m_screen->request().url;
        if (key != m_trackKey) {
            m_trackKey = key;
            ++m_trackNumber;
        }
    }
    const bool live = m_screen && m_screen->isLive();
    QVariantMap now{
        {u"PlaybackStatus"_s, playbackStatus()},
        {u"LoopStatus"_s, u"None"_s},
        {u"Rate"_s, m_screen ? m_screen->rate() : 1.0},
        {u"Shuffle"_s, false},
        {u"Metadata"_s, metadata()},
        {u"Volume"_s, volume()},
        {u"MinimumRate"_s, live ? 1.0 : 0.5},
        {u"MaximumRate"_s, live ? 1.0 : 2.0},
        {u"CanGoNext"_s, canGoNext()},
        {u"CanGoPrevious"_s, canGoPrevious()},
        {u"CanPlay"_s, bool(m_screen)},
        {u"CanPause"_s, bool(m_screen)},
        {u"CanSeek"_s, canSeek()},
        {u"CanControl"_s, true},
    };
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (m_properties.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_properties = std::move(now);
    if (!changed.isEmpty())
        Q_EMIT propertiesChanged(changed);
}

void MprisPlayer::watchPosition()
{
    if (!m_screen)
        return;
    const double now = m_screen->position();
    const double elapsed = m_screen->playing() ? m_sinceLastPosition.elapsed() / 1000.0 * m_screen->rate() : 0.0;
    const double expected = m_lastPosition + elapsed;
    m_lastPosition = now;
    m_sinceLastPosition.restart();
    if (std::abs(now - expected) > seekJumpSeconds)
        Q_EMIT seeked(position());
}

void MprisPlayer::play()
{
    if (m_screen && !m_screen->playing())
        m_screen->togglePlayPause();
}

void MprisPlayer::pause()
{
    if (m_screen && m_screen->playing())
        m_screen->togglePlayPause();
}

void MprisPlayer::playPause()
{
    if (m_screen)
        m_screen->togglePlayPause();
}

void MprisPlayer::stop()
{
    // Stopping closes the player page; from the live TV screen the preview goes on, as after Escape.
    if (m_screen)
        m_screen->closePlayer();
}

void MprisPlayer::next()
{
    if (canGoNext())
        m_screen->goNext();
}

void MprisPlayer::previous()
{
    if (canGoPrevious())
        m_screen->goPrevious();
}

void MprisPlayer::seek(qlonglong offsetUs)
{
    if (canSeek())
        m_screen->seekBy(double(offsetUs) / microseconds);
}

void MprisPlayer::setPosition(const QString &trackId, qlonglong positionUs)
{
    if (!canSeek() || trackId != this->trackId() || positionUs < 0)
        return;
    const double target = double(positionUs) / microseconds;
    if (m_screen->duration() > 0 && target > m_screen->duration())
        return;
    m_screen->seekBy(target - m_screen->position());
}

void MprisPlayer::setVolume(double volume)
{
    if (m_screen && std::isfinite(volume))
        m_screen->setVolumeLevel(volume * 100.0);
}
