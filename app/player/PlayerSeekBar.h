#pragma once

#include "playback/AbstractMediaPlayer.h"
#include "player/PlayerOverlay.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// Where a movie or episode is: the position and duration with their texts, the time line's knob and
/// its drag, the seeks, and the "Pular Intro" offer of the opening minutes.
///
/// The position moves several times a second: it has a signal of its own, and the offer signals only
/// when it flips.
class PlayerSeekBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its seek bar")
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY positionChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)
    Q_PROPERTY(bool showTimeLine READ showTimeLine NOTIFY durationChanged)
    Q_PROPERTY(bool skipIntroOffered READ skipIntroOffered NOTIFY skipIntroOfferedChanged)

public:
    /// `overlay` (which outlives the seek bar) shows the controls after a seek.
    explicit PlayerSeekBar(PlayerOverlay *overlay, QObject *parent = nullptr);

    /// The player seeks go to; none until playback starts.
    void setPlayer(AbstractMediaPlayer *player) { m_player = player; }
    /// As the player reports them.
    void setPosition(double seconds);
    void setDuration(double seconds);
    /// A live stream has no intro to skip.
    void setLive(bool live);
    /// The offer steps aside while the episode panel is open or an error shows.
    void setSkipIntroBlocked(bool episodesOpen, bool playbackError);

    double position() const { return m_position; }
    QString positionText() const;
    double sliderValue() const;
    bool dragging() const { return m_dragFraction.has_value(); }
    double duration() const { return m_duration; }
    QString durationText() const;
    bool showTimeLine() const { return m_duration >= 0.001; }
    bool skipIntroOffered() const { return m_skipIntroOffered; }
    bool skipIntroUsed() const { return m_skipIntroUsed; }

    /// From the position (not below 0), showing the controls.
    Q_INVOKABLE void seekBy(double seconds);
    /// A press-and-drag moves the knob; releasing seeks there; a click seeks at once.
    Q_INVOKABLE void dragTo(double fraction);
    Q_INVOKABLE void endDrag();
    Q_INVOKABLE void seekToFraction(double fraction);
    /// Seeks past the intro (the setting's seconds); offered once per page.
    Q_INVOKABLE void skipIntro();

Q_SIGNALS:
    void positionChanged();
    void durationChanged();
    void skipIntroOfferedChanged();

private:
    void seekTo(double seconds);
    void updateSkipIntroOffered();

    PlayerOverlay *m_overlay;
    QPointer<AbstractMediaPlayer> m_player;
    double m_position = 0;
    double m_duration = 0;
    std::optional<double> m_dragFraction;
    bool m_live = false;
    bool m_episodesOpen = false;
    bool m_playbackError = false;
    bool m_skipIntroUsed = false;
    bool m_skipIntroOffered = false;
};
