/*
 * Records what a screen asks of its player and keeps a PlayerState that a test can steer by hand.
 * Most commands change that state through the same report methods the test calls, which store the
 * new values before emitting, so a slot reading currentState sees them. Once disposed, the
 * commands return false and record nothing, while the report methods go on working. No time passes
 * by itself: position, duration and buffering move only when a call changes them.
 */
#pragma once

#include "playback/AbstractMediaPlayer.h"

#include <QList>
#include <QStringList>

/// A player without libmpv for the screens' rule tests. Operations take effect at once and report
/// the change as a real player would; `report…` plays what the media or the network would do.
class FakeMediaPlayer : public AbstractMediaPlayer
{
    Q_OBJECT

public:
    using AbstractMediaPlayer::AbstractMediaPlayer;

    // What the screen asked for, in order.
    QList<MediaRequest> opened;
    // In milliseconds as requested, whereas the state holds the position in seconds.
    QList<qint64> seeks;
    QList<double> volumes;
    // Counts accepted calls only; one made after dispose is refused and not counted.
    int streamOptionsApplied = 0;
    int hardwareDecodingDisabled = 0;

    QStringList openedUrls() const
    {
        QStringList urls;
        for (const MediaRequest &request : opened)
            urls.append(request.url);
        return urls;
    }

    // Returns a reference to the live state, so a test that compares before and after needs its
    // own copy.
    const PlayerState &currentState() const override { return m_state; }
    bool isDisposed() const override { return m_disposed; }

    bool applyStreamOptions() override
    {
        if (m_disposed)
            return false;
        ++streamOptionsApplied;
        return true;
    }
    bool disableHardwareDecoding() override
    {
        if (m_disposed)
            return false;
        ++hardwareDecodingDisabled;
        return true;
    }
    bool open(const MediaRequest &request) override
    {
        if (m_disposed)
            return false;
        opened.append(request);
        // Opening only starts the wait for data, at the requested second or at 0. Playing,
        // duration and tracks keep their earlier values until they are reported.
        reportBuffering(true);
        reportPosition(request.startSeconds.value_or(0));
        return true;
    }
    bool playOrPause() override
    {
        if (m_disposed)
            return false;
        reportPlaying(!m_state.playing);
        return true;
    }
    bool seek(qint64 positionMs) override
    {
        if (m_disposed)
            return false;
        seeks.append(positionMs);
        // Converted before dividing, so 90500 ms gives 90.5 and not 90. The position is not
        // limited to the duration.
        reportPosition(double(positionMs) / 1000);
        return true;
    }
    bool setVolume(double volume) override
    {
        if (m_disposed)
            return false;
        volumes.append(volume);
        // No signal follows a change of volume, nor one of rate below.
        m_state.volume = volume;
        return true;
    }
    bool setRate(double rate) override
    {
        if (m_disposed)
            return false;
        m_state.rate = rate;
        return true;
    }
    bool setAudioTrack(const PlayerTrack &track) override
    {
        if (m_disposed)
            return false;
        // The report sets both tracks, so the current subtitle is passed along to keep it.
        reportCurrentTracks(track, m_state.subtitleTrack);
        return true;
    }
    bool setSubtitleTrack(const PlayerTrack &track) override
    {
        if (m_disposed)
            return false;
        reportCurrentTracks(m_state.audioTrack, track);
        return true;
    }
    void dispose() override
    {
        if (m_disposed)
            return;
        // Set before the signal, so a slot already sees the player as disposed. A second call
        // emits nothing.
        m_disposed = true;
        Q_EMIT disposedChanged();
    }

    // --- What the media reports -------------------------------------------------------------------
    void reportPlaying(bool playing)
    {
        m_state.playing = playing;
        Q_EMIT playingChanged();
    }
    void reportBuffering(bool buffering)
    {
        m_state.buffering = buffering;
        Q_EMIT bufferingChanged();
    }
    void reportPosition(double seconds)
    {
        m_state.position = seconds;
        Q_EMIT positionChanged();
    }
    void reportDuration(double seconds)
    {
        m_state.duration = seconds;
        Q_EMIT durationChanged();
    }
    /// Playing without waiting for data.
    void reportPlayingSmoothly(double position, double duration)
    {
        // The duration goes first so that slots reacting to the position know the length, and
        // buffering ends before playing starts. Slots still run between the steps and see a partly
        // updated state.
        reportDuration(duration);
        reportPosition(position);
        reportBuffering(false);
        reportPlaying(true);
    }
    /// The picture moves: playing, not waiting for data, at `position`.
    void reportMoving(double position)
    {
        // All three values are set before the first signal, so no slot sees a mix of old and new.
        m_state.buffering = false;
        m_state.playing = true;
        m_state.position = position;
        Q_EMIT bufferingChanged();
        Q_EMIT playingChanged();
        Q_EMIT positionChanged();
    }
    void reportTracks(const PlayerTrackLists &tracks)
    {
        // Changes only the lists on offer; the selected tracks stay as they were.
        m_state.tracks = tracks;
        Q_EMIT tracksChanged();
    }
    void reportCurrentTracks(const PlayerTrack &audio, const PlayerTrack &subtitle)
    {
        m_state.audioTrack = audio;
        m_state.subtitleTrack = subtitle;
        Q_EMIT currentTracksChanged();
    }
    // Leaves the state alone: a test that wants playback to stop as well has to report that
    // itself.
    void reportError(const QString &message) { Q_EMIT errorOccurred(message); }

private:
    PlayerState m_state;
    bool m_disposed = false;
};
