#include "playback/LiveReconnector.h"

#include "base/Logging.h"

#include <algorithm>

using namespace Qt::StringLiterals;

LiveReconnector *LiveReconnector::of(AbstractMediaPlayer *player)
{
    if (!player)
        return nullptr;
    if (auto *existing = player->findChild<LiveReconnector *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new LiveReconnector(player);
}

LiveReconnector::LiveReconnector(AbstractMediaPlayer *player) : QObject(player), m_player(player)
{
    m_attemptTimer.setSingleShot(true);
    m_stallTimer.setSingleShot(true);
    m_giveUpTimer.setSingleShot(true);
    setTiming(Timing());
    connect(&m_attemptTimer, &QTimer::timeout, this, &LiveReconnector::reopen);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        if (m_reconnecting) {
            // This attempt neither failed nor played: try the next one.
            scheduleAttempt();
        } else if (m_watching && m_played) {
            dropped(u"no progress for %1 s"_s.arg(m_timing.stall.count() / 1000.0));
        }
    });
    connect(&m_giveUpTimer, &QTimer::timeout, this, [this] {
        if (!m_reconnecting)
            return;
        m_attemptTimer.stop();
        m_stallTimer.stop();
        m_gaveUp = true;
        setReconnecting(false);
        qCWarning(lcPlayer).noquote() << u"live stream did not come back after %1 attempts; giving up"_s.arg(m_attempts);
        Q_EMIT gaveUpWith(m_lastFailure.isEmpty() ? u"live stream did not come back"_s : m_lastFailure);
    });
    connect(player, &AbstractMediaPlayer::positionChanged, this, &LiveReconnector::onProgress);
    connect(player, &AbstractMediaPlayer::bufferingChanged, this, &LiveReconnector::onProgress);
    connect(player, &AbstractMediaPlayer::playingChanged, this, &LiveReconnector::onPlayingChanged);
    connect(player, &AbstractMediaPlayer::errorOccurred, this, &LiveReconnector::onError);
}

void LiveReconnector::setTiming(const Timing &timing)
{
    m_timing = timing;
    m_stallTimer.setInterval(timing.stall);
    m_giveUpTimer.setInterval(timing.giveUp);
}

void LiveReconnector::watch(const QString &url)
{
    m_url = url;
    m_watching = !url.isEmpty();
    m_played = false;
    m_gaveUp = false;
    m_attempts = 0;
    m_lastFailure.clear();
    m_lastPosition.reset();
    m_attemptTimer.stop();
    m_stallTimer.stop();
    m_giveUpTimer.stop();
    setReconnecting(false);
}

void LiveReconnector::forget()
{
    watch({});
}

void LiveReconnector::onProgress()
{
    if (!m_player || !m_watching || m_gaveUp || m_player->buffering())
        return;
    // Until the first reopen, what still moves is the dropped stream's buffered tail, not a stream
    // that came back.
    if (m_reconnecting && m_attempts == 0)
        return;
    // Playing means the position moves forward: a stream that opened and froze has not played, and
    // a failed open that sets the position back to 0 has not either.
    const double position = m_player->position();
    const bool forward = m_lastPosition && position > *m_lastPosition;
    m_lastPosition = position;
    if (!forward)
        return;
    if (m_reconnecting) {
        qCInfo(lcPlayer).noquote() << u"live stream back after %1 attempt(s)"_s.arg(m_attempts);
        m_attemptTimer.stop();
        m_giveUpTimer.stop();
        m_attempts = 0;
        setReconnecting(false);
    }
    m_played = true;
    armStallTimer();
}

void LiveReconnector::onPlayingChanged()
{
    if (!m_reconnecting)
        armStallTimer();
}

void LiveReconnector::armStallTimer()
{
    // A stream the user paused is not stalled.
    if (m_watching && m_played && !m_gaveUp && m_player && m_player->playing())
        m_stallTimer.start();
    else
        m_stallTimer.stop();
}

void LiveReconnector::onError(const QString &message)
{
    if (!m_watching || m_gaveUp)
        return;
    m_lastFailure = message;
    if (m_reconnecting) {
        // The reopen failed: the next one after its back-off (once per attempt, however many lines
        // the failure wrote).
        if (!m_attemptTimer.isActive())
            scheduleAttempt();
        return;
    }
    if (m_played)
        dropped(u"error"_s);
}

void LiveReconnector::dropped(const QString &why)
{
    qCWarning(lcPlayer).noquote() << u"live stream dropped (%1); reconnecting"_s.arg(why);
    m_attempts = 0;
    m_stallTimer.stop();
    m_giveUpTimer.start();
    setReconnecting(true);
    scheduleAttempt();
}

void LiveReconnector::scheduleAttempt()
{
    m_stallTimer.stop();
    const int doublings = std::min(m_attempts, 16);
    const std::chrono::milliseconds delay =
        std::min<std::chrono::milliseconds>(m_timing.firstDelay * (qint64(1) << doublings), m_timing.maxDelay);
    m_attemptTimer.start(delay);
}

void LiveReconnector::reopen()
{
    if (!m_reconnecting)
        return;
    if (!m_player || m_player->isDisposed()) {
        forget();
        return;
    }
    ++m_attempts;
    m_player->applyStreamOptions();
    m_player->open(MediaRequest::forLive(m_url));
    m_lastPosition.reset();
    // Watchdog of this attempt: it must fail or play within the stall time.
    m_stallTimer.start();
}

void LiveReconnector::setReconnecting(bool on)
{
    if (m_reconnecting == on)
        return;
    m_reconnecting = on;
    Q_EMIT reconnectingChanged();
}
