#include "playback/LiveReconnector.h"

#include "base/Logging.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

milliseconds steadyNow()
{
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

LiveReconnector *LiveReconnector::of(AbstractMediaPlayer *player)
{
    if (!player)
        return nullptr;
    if (auto *existing = player->findChild<LiveReconnector *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new LiveReconnector(player);
}

LiveReconnector::LiveReconnector(AbstractMediaPlayer *player)
    : QObject(player), m_player(player), m_clock(steadyNow)
{
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &LiveReconnector::runDue);
    connect(player, &AbstractMediaPlayer::positionChanged, this, &LiveReconnector::onProgress);
    connect(player, &AbstractMediaPlayer::bufferingChanged, this, &LiveReconnector::onProgress);
    connect(player, &AbstractMediaPlayer::playingChanged, this, &LiveReconnector::onPlayingChanged);
    connect(player, &AbstractMediaPlayer::errorOccurred, this, &LiveReconnector::onError);
}

void LiveReconnector::setTiming(const Timing &timing)
{
    m_timing = timing;
    rearm();
}

void LiveReconnector::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(steadyNow);
    rearm();
}

void LiveReconnector::watch(const QString &url)
{
    m_url = url;
    m_watching = !url.isEmpty();
    m_played = false;
    m_gaveUp = false;
    m_reopened = false;
    m_attempts = 0;
    m_lastFailure.clear();
    m_lastPosition.reset();
    m_troubleSince.reset();
    m_playingSince.reset();
    m_attemptAt.reset();
    m_stallAt.reset();
    m_reopenTimes.clear();
    setReconnecting(false);
    rearm();
}

void LiveReconnector::forget()
{
    watch({});
}

void LiveReconnector::runDue()
{
    // Each step moves its own deadline on, so this ends; the bound only guards against a clock that
    // jumps back and forth.
    for (int step = 0; step < 8; ++step) {
        const milliseconds now = m_clock();
        if (m_reconnecting && m_troubleSince && now - *m_troubleSince >= m_timing.giveUp) {
            giveUpNow();
            break;
        }
        if (m_attemptAt && now >= *m_attemptAt) {
            reopen();
        } else if (m_stallAt && now >= *m_stallAt) {
            m_stallAt.reset();
            if (m_reconnecting)
                scheduleAttempt(); // this attempt neither failed nor played: the next one
            else if (m_watching && m_played)
                dropped(u"no progress for %1 s"_s.arg(m_timing.stall.count() / 1000.0));
        } else {
            break;
        }
    }
    rearm();
}

void LiveReconnector::rearm()
{
    std::optional<milliseconds> next;
    const auto consider = [&next](std::optional<milliseconds> at) {
        if (at && (!next || *at < *next))
            next = at;
    };
    consider(m_attemptAt);
    consider(m_stallAt);
    if (m_reconnecting && m_troubleSince)
        consider(*m_troubleSince + m_timing.giveUp);
    if (!next) {
        m_wake.stop();
        return;
    }
    m_wake.start(std::max(milliseconds(0), *next - m_clock()));
}

void LiveReconnector::onProgress()
{
    if (!m_player || !m_watching || m_gaveUp || m_player->buffering())
        return;
    // Until the first reopen, what still moves is the dropped stream's buffered tail, not a stream
    // that came back.
    if (m_reconnecting && !m_reopened)
        return;
    // Playing means the position moves forward: a stream that opened and froze has not played, and
    // a failed open that sets the position back to 0 has not either.
    const double position = m_player->position();
    const bool forward = m_lastPosition && position > *m_lastPosition;
    m_lastPosition = position;
    if (!forward)
        return;
    const milliseconds now = m_clock();
    if (m_reconnecting) {
        // The picture moves again; whether the stream is back for good shows over `sustained`.
        m_attemptAt.reset();
        setReconnecting(false);
    }
    if (!m_playingSince)
        m_playingSince = now;
    if (m_troubleSince && now - *m_playingSince >= m_timing.sustained) {
        qCInfo(lcPlayer).noquote() << u"live stream back after %1 reopen(s)"_s.arg(m_attempts);
        m_troubleSince.reset();
        m_attempts = 0;
    }
    m_played = true;
    armStall();
    rearm();
}

void LiveReconnector::onPlayingChanged()
{
    if (m_reconnecting)
        return;
    // Time paused is not time played.
    if (m_player && !m_player->playing())
        m_playingSince.reset();
    armStall();
    rearm();
}

void LiveReconnector::armStall()
{
    // A stream the user paused is not stalled.
    if (m_watching && m_played && !m_gaveUp && m_player && m_player->playing())
        m_stallAt = m_clock() + m_timing.stall;
    else
        m_stallAt.reset();
}

void LiveReconnector::onError(const QString &message)
{
    if (!m_watching || m_gaveUp)
        return;
    m_lastFailure = message;
    if (m_reconnecting) {
        // The reopen failed: the next one after its back-off (once per attempt, however many lines
        // the failure wrote).
        if (!m_attemptAt)
            scheduleAttempt();
        return;
    }
    if (m_played)
        dropped(u"error"_s);
}

void LiveReconnector::dropped(const QString &why)
{
    const milliseconds now = m_clock();
    m_playingSince.reset();
    m_stallAt.reset();
    m_reopened = false;
    if (!m_troubleSince) {
        m_troubleSince = now;
        m_attempts = 0;
    } else if (now - *m_troubleSince >= m_timing.giveUp) {
        // It kept coming back for a moment only.
        giveUpNow();
        return;
    }
    qCWarning(lcPlayer).noquote() << u"live stream dropped (%1); reconnecting"_s.arg(why);
    setReconnecting(true);
    scheduleAttempt();
}

void LiveReconnector::scheduleAttempt()
{
    const milliseconds now = m_clock();
    m_stallAt.reset();
    const int doublings = std::min(m_attempts, 16);
    milliseconds delay = std::min<milliseconds>(m_timing.firstDelay * (qint64(1) << doublings), m_timing.maxDelay);
    while (!m_reopenTimes.empty() && now - m_reopenTimes.front() >= m_timing.window)
        m_reopenTimes.pop_front();
    // However the back-off went, the window's budget of reopens holds.
    if (m_timing.maxReopens > 0 && qsizetype(m_reopenTimes.size()) >= m_timing.maxReopens)
        delay = std::max(delay, m_reopenTimes.front() + m_timing.window - now);
    m_attemptAt = now + delay;
    rearm();
}

void LiveReconnector::reopen()
{
    m_attemptAt.reset();
    if (!m_reconnecting)
        return;
    if (!m_player || m_player->isDisposed()) {
        forget();
        return;
    }
    const milliseconds now = m_clock();
    ++m_attempts;
    m_reopened = true;
    m_reopenTimes.push_back(now);
    while (qsizetype(m_reopenTimes.size()) > std::max(m_timing.maxReopens, 1))
        m_reopenTimes.pop_front();
    m_player->applyStreamOptions();
    m_player->open(MediaRequest::forLive(m_url));
    m_lastPosition.reset();
    // Watchdog of this attempt: it must fail or play within the stall time.
    m_stallAt = now + m_timing.stall;
    rearm();
}

void LiveReconnector::giveUpNow()
{
    m_attemptAt.reset();
    m_stallAt.reset();
    m_gaveUp = true;
    setReconnecting(false);
    rearm();
    qCWarning(lcPlayer).noquote() << u"live stream did not come back after %1 attempts; giving up"_s.arg(m_attempts);
    Q_EMIT gaveUpWith(m_lastFailure.isEmpty() ? u"live stream did not come back"_s : m_lastFailure);
}

void LiveReconnector::setReconnecting(bool on)
{
    if (m_reconnecting == on)
        return;
    m_reconnecting = on;
    Q_EMIT reconnectingChanged();
}
