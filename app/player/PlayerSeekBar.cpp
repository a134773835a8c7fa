/*
 * Turns the position and duration reported by the player into slider and text values, and turns
 * drags, clicks and steps into seeks. An active drag fraction overrides the reported position
 * until the drag ends. The setters finish in updateSkipIntroOffered, which signals only when the
 * offer changes, and the seeks funnel through seekTo.
 */
#include "player/PlayerSeekBar.h"

#include "player/PlayerText.h"
#include "settings/SkipIntroSetting.h"

#include <algorithm>
#include <cmath>

PlayerSeekBar::PlayerSeekBar(PlayerOverlay *overlay, QObject *parent) : QObject(parent), m_overlay(overlay)
{
    connect(&SkipIntroSetting::instance(), &SkipIntroSetting::secondsChanged, this,
            &PlayerSeekBar::updateSkipIntroOffered);
}

void PlayerSeekBar::setPosition(double seconds)
{
    m_position = seconds;
    Q_EMIT positionChanged();
    updateSkipIntroOffered();
}

void PlayerSeekBar::setDuration(double seconds)
{
    m_duration = seconds;
    Q_EMIT durationChanged();
    // The slider value is position over duration, so a new duration moves the knob even when the
    // position stays.
    Q_EMIT positionChanged();
    updateSkipIntroOffered();
}

void PlayerSeekBar::setLive(bool live)
{
    m_live = live;
    updateSkipIntroOffered();
}

void PlayerSeekBar::setSkipIntroBlocked(bool episodesOpen, bool playbackError)
{
    m_episodesOpen = episodesOpen;
    m_playbackError = playbackError;
    updateSkipIntroOffered();
}

QString PlayerSeekBar::positionText() const
{
    if (m_dragFraction)
        return PlayerText::formatTime(m_duration * *m_dragFraction);
    return PlayerText::formatTime(m_position);
}

QString PlayerSeekBar::durationText() const
{
    return PlayerText::formatTime(m_duration);
}

double PlayerSeekBar::sliderValue() const
{
    if (m_dragFraction)
        return *m_dragFraction;
    // No duration yet means no ratio; returning 0 avoids dividing by zero.
    if (m_duration <= 0)
        return 0;
    return std::clamp(m_position / m_duration, 0.0, 1.0);
}

void PlayerSeekBar::seekTo(double seconds)
{
    // The player takes whole milliseconds, so 92.5 s becomes 92500; without a living player the
    // seek is dropped.
    if (m_player)
        m_player->seek(qint64(std::llround(seconds * 1000)));
}

void PlayerSeekBar::seekBy(double seconds)
{
    // At 4 s, a step of -10 gives -6, which is raised to 0.
    seekTo(std::max(0.0, m_position + seconds));
    m_overlay->showControls();
}

void PlayerSeekBar::dragTo(double fraction)
{
    m_dragFraction = std::clamp(fraction, 0.0, 1.0);
    Q_EMIT positionChanged();
}

void PlayerSeekBar::endDrag()
{
    if (!m_dragFraction)
        return;
    // The target is read before the reset, since clearing the fraction hands the knob and the text
    // back to m_position.
    const double target = m_duration * *m_dragFraction;
    m_dragFraction.reset();
    seekTo(target);
    m_overlay->restartHideTimer();
    Q_EMIT positionChanged();
}

void PlayerSeekBar::seekToFraction(double fraction)
{
    seekTo(m_duration * std::clamp(fraction, 0.0, 1.0));
    m_overlay->restartHideTimer();
}

void PlayerSeekBar::skipIntro()
{
    seekBy(SkipIntroSetting::instance().seconds());
    // Nothing in this class clears the flag, so the offer stays withdrawn even after seeking back
    // into the opening.
    m_skipIntroUsed = true;
    updateSkipIntroOffered();
}

void PlayerSeekBar::updateSkipIntroOffered()
{
    const bool offered = PlayerText::skipIntroOffered({.live = m_live,
                                                       .skipSeconds = SkipIntroSetting::instance().seconds(),
                                                       .used = m_skipIntroUsed,
                                                       .duration = m_duration,
                                                       .position = m_position,
                                                       .episodesOpen = m_episodesOpen,
                                                       .playbackError = m_playbackError});
    if (offered == m_skipIntroOffered)
        return;
    m_skipIntroOffered = offered;
    Q_EMIT skipIntroOfferedChanged();
}
