#pragma once

#include "playback/AbstractMediaPlayer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

/// Brings back a live stream that played and then dropped: the connection reset, the server closed
/// it (the player reports an early end), or it stalled for `stall` without moving. The same address
/// is opened again after 1 s, 2 s, 4 s … at most `maxDelay` apart, while the picture keeps its last
/// frame, and never more than `maxReopens` times within `window`.
///
/// A stream counts as back for good only after `sustained` of play: one that drops again sooner (a
/// provider that closes every connection a moment after it starts) keeps its back-off and its
/// give-up time running, so the reopens come further apart, and `giveUp` after the first drop the
/// screens show their error.
///
/// One per player (`of`), shared by every screen that shows the player (the live TV preview and the
/// full-screen page it was lent to), so a drop is reopened once. The screen that opens a live address
/// calls `watch`; until that stream has played, failures belong to the screens' own first-open
/// rules (plain address, ".m3u8"), and from then on to this class: `handlesErrors` tells them.
class LiveReconnector : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        std::chrono::milliseconds firstDelay{1000};
        std::chrono::milliseconds maxDelay{30'000};
        std::chrono::milliseconds giveUp{120'000};
        std::chrono::milliseconds stall{10'000};
        /// Play without a drop after which the stream is back for good.
        std::chrono::milliseconds sustained{10'000};
        std::chrono::milliseconds window{60'000};
        int maxReopens = 6;
    };
    /// Monotonic time.
    using Clock = std::function<std::chrono::milliseconds()>;

    /// The player's reconnector, made on first use.
    static LiveReconnector *of(AbstractMediaPlayer *player);

    /// Shorter times (tests).
    void setTiming(const Timing &timing);
    const Timing &timing() const { return m_timing; }
    /// A clock the caller moves (tests); `runDue` then does what is due, in place of the timer.
    void setClock(Clock clock);
    void runDue();

    /// A live stream was just opened on the player; a drop reopens `url`.
    void watch(const QString &url);
    /// The player shows something else now (stopped, or not live): nothing to bring back.
    void forget();

    bool watching() const { return m_watching; }
    /// The stream has played since it was opened.
    bool played() const { return m_played; }
    bool reconnecting() const { return m_reconnecting; }
    bool gaveUp() const { return m_gaveUp; }
    /// Error events are this class's business: the stream played (or it already gave up on it).
    bool handlesErrors() const { return m_watching && (m_played || m_reconnecting || m_gaveUp); }
    /// Reopens since the stream last played for `sustained`.
    int attempts() const { return m_attempts; }

Q_SIGNALS:
    void reconnectingChanged();
    /// Reconnecting stopped after `giveUp`; `message` is the last failure (console only).
    void gaveUpWith(const QString &message);

private:
    explicit LiveReconnector(AbstractMediaPlayer *player);
    void onProgress();
    void onError(const QString &message);
    void onPlayingChanged();
    void dropped(const QString &why);
    void scheduleAttempt();
    void reopen();
    void giveUpNow();
    void setReconnecting(bool on);
    void armStall();
    /// Starts the timer for the earliest of the attempt, the stall and the give-up.
    void rearm();

    QPointer<AbstractMediaPlayer> m_player;
    Timing m_timing;
    Clock m_clock;
    QString m_url;
    QString m_lastFailure;
    bool m_watching = false;
    bool m_played = false;
    bool m_reconnecting = false;
    bool m_gaveUp = false;
    /// The current drop has been reopened at least once (what moves before is the old stream's tail).
    bool m_reopened = false;
    int m_attempts = 0;
    /// The last position seen since the latest open (none right after it).
    std::optional<double> m_lastPosition;
    /// The first drop since the stream last played for `sustained`.
    std::optional<std::chrono::milliseconds> m_troubleSince;
    /// Since when the picture has moved without a drop or a pause.
    std::optional<std::chrono::milliseconds> m_playingSince;
    std::optional<std::chrono::milliseconds> m_attemptAt;
    std::optional<std::chrono::milliseconds> m_stallAt;
    /// When the latest reopens were made (at most `maxReopens`).
    std::deque<std::chrono::milliseconds> m_reopenTimes;
    QTimer m_wake;
};
