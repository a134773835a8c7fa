#pragma once

#include "playback/AbstractMediaPlayer.h"

#include <QStringList>

/// A player that only records what it is asked to open; errors are emitted by the test.
class FakePreviewPlayer : public AbstractMediaPlayer
{
public:
    using AbstractMediaPlayer::AbstractMediaPlayer;

    const PlayerState &currentState() const override { return m_state; }
    bool isDisposed() const override { return m_disposed; }
    bool applyStreamOptions() override { return !m_disposed; }
    bool disableHardwareDecoding() override { return !m_disposed; }
    bool open(const MediaRequest &request) override
    {
        opened.append(request.url);
        return !m_disposed;
    }
    bool playOrPause() override { return true; }
    bool seek(qint64) override { return true; }
    bool setVolume(double volume) override
    {
        m_state.volume = volume;
        return true;
    }
    bool setRate(double) override { return true; }
    bool setAudioTrack(const PlayerTrack &) override { return true; }
    bool setSubtitleTrack(const PlayerTrack &) override { return true; }
    void dispose() override { m_disposed = true; }

    void fail(const QString &message) { Q_EMIT errorOccurred(message); }
    /// The picture moves: playing, not waiting for data, at `position`.
    void play(double position)
    {
        m_state.buffering = false;
        m_state.playing = true;
        m_state.position = position;
        Q_EMIT bufferingChanged();
        Q_EMIT playingChanged();
        Q_EMIT positionChanged();
    }

    QStringList opened;

private:
    PlayerState m_state;
    bool m_disposed = false;
};
