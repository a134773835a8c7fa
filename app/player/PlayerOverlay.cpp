/*
 * Runs what lies over the picture: hiding the controls, the meaning of clicks and keys, the volume
 * with its label, and the picture's size mode. Decisions that belong to the page are asked or run
 * through the callbacks in m_page, while volume goes straight to m_player when there is one. Two
 * single-shot timers end the controls and the label; the volume label and the free text share one
 * timer and replace each other.
 */
#include "player/PlayerOverlay.h"

#include "player/PlayerText.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An unset question counts as "no": without controlsMayHide the controls stay, and without
// clickTogglesPlayback a click only shows them.
bool ask(const std::function<bool()> &question)
{
    return question && question();
}

void run(const std::function<void()> &action)
{
    if (action)
        action();
}

} // namespace

PlayerOverlay::PlayerOverlay(QObject *parent) : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(defaultHideDelay);
    m_labelTimer.setSingleShot(true);
    m_labelTimer.setInterval(defaultLabelDelay);
    connect(&m_hideTimer, &QTimer::timeout, this, &PlayerOverlay::onHideTimeout);
    connect(&m_labelTimer, &QTimer::timeout, this, [this] {
        m_volumeLabelVisible = false;
        m_transientLabel.clear();
        Q_EMIT labelChanged();
    });
}

void PlayerOverlay::setTimerIntervals(std::chrono::milliseconds hide, std::chrono::milliseconds label)
{
    m_hideTimer.setInterval(hide);
    m_labelTimer.setInterval(label);
}

void PlayerOverlay::stop()
{
    m_hideTimer.stop();
    m_labelTimer.stop();
}

// --- Controls --------------------------------------------------------------------------------------

void PlayerOverlay::onHideTimeout()
{
    // The page is asked when the time is up, not when it starts. After a refusal the controls stay
    // until the timer is started again.
    if (ask(m_page.controlsMayHide))
        setControlsVisible(false);
}

void PlayerOverlay::setControlsVisible(bool visible)
{
    if (m_controlsVisible == visible)
        return;
    m_controlsVisible = visible;
    Q_EMIT controlsChanged();
}

void PlayerOverlay::showControls()
{
    setControlsVisible(true);
    restartHideTimer();
}

// --- Clicks ----------------------------------------------------------------------------------------

void PlayerOverlay::pictureClicked()
{
    // Cleared first, so a click that only closes something or shows the controls leaves nothing
    // for a double click to undo.
    m_clickToggledPlayback = false;
    if (ask(m_page.closeWhatIsOpen))
        return;
    if (!ask(m_page.clickTogglesPlayback)) {
        showControls();
        return;
    }
    run(m_page.togglePlayPause);
    m_clickToggledPlayback = true;
}

void PlayerOverlay::pictureDoubleClicked()
{
    // If the preceding click toggled playback, that is taken back before the double click's own
    // action.
    if (m_clickToggledPlayback)
        run(m_page.undoPlayPause);
    m_clickToggledPlayback = false;
    run(m_page.fullScreenAction);
}

// --- Keys ------------------------------------------------------------------------------------------

bool PlayerOverlay::handlesKey(int key, int modifiers) const
{
    switch (PlayerText::keyActionOf(key, modifiers)) {
    case PlayerText::KeyAction::None:
        return false;
    case PlayerText::KeyAction::ZapUp:
    case PlayerText::KeyAction::ZapDown:
        // Either direction is enough to claim the key, so at the end of the list a zap key is
        // still consumed, though it does nothing.
        return m_page.canZap && (m_page.canZap(1) || m_page.canZap(-1));
    default:
        return true;
    }
}

bool PlayerOverlay::handleKey(int key, int modifiers)
{
    if (!handlesKey(key, modifiers))
        return false;
    using enum PlayerText::KeyAction;
    const PlayerText::KeyAction action = PlayerText::keyActionOf(key, modifiers);
    switch (action) {
    case Back:
        run(m_page.back);
        break;
    case PlayPause:
        run(m_page.togglePlayPause);
        break;
    case FullScreen:
        run(m_page.fullScreenAction);
        break;
    case SeekBack:
    case SeekForward:
        if (m_page.seekBy)
            m_page.seekBy(action == SeekBack ? -10 : 10);
        break;
    case Up:
    case ZapUp:
    case Down:
    case ZapDown: {
        // A live page opened from a channel list zaps, like the list itself: up is the channel above.
        const int step = action == Up || action == ZapUp ? -1 : 1;
        // A page that sets canZap must set zap as well, since it is called without a check. Where
        // no zap is possible, the plain arrows change the volume: Up has step -1, and the negation
        // turns it into one step louder.
        if (m_page.canZap && m_page.canZap(step))
            m_page.zap(step);
        else if (action == Up || action == Down)
            stepVolume(-step);
        break;
    }
    case Mute:
        toggleMute();
        break;
    case VolumeUp:
    case VolumeDown:
        stepVolume(action == VolumeUp ? 1 : -1);
        break;
    case None:
        return false;
    }
    return true;
}

// --- Volume and the label --------------------------------------------------------------------------

void PlayerOverlay::wheel(double verticalDelta)
{
    // Only the sign counts: a large delta is still a single step.
    stepVolume(verticalDelta > 0 ? 1 : -1);
}

void PlayerOverlay::setVolumeLevel(double level)
{
    // Clamped before rounding, so 150 becomes 100 and 49.6 becomes 50.
    m_volume = int(std::lround(std::clamp(level, 0.0, 100.0)));
    // Setting a level ends the mute, so the next toggleMute silences the new level.
    m_muted = false;
    if (m_player)
        m_player->setVolume(m_volume);
    showVolumeLabel();
}

void PlayerOverlay::toggleMute()
{
    m_muted = !m_muted;
    // m_volume is kept while muted: at 40, muting sends 0 and unmuting sends 40 again.
    if (m_player)
        m_player->setVolume(m_muted ? 0 : m_volume);
    showVolumeLabel();
}

void PlayerOverlay::showVolumeLabel()
{
    m_labelTimer.stop();
    // labelText prefers this text, so a leftover one would hide the volume.
    m_transientLabel.clear();
    m_volumeLabelVisible = true;
    m_labelTimer.start();
    Q_EMIT labelChanged();
}

void PlayerOverlay::showLabel(const QString &text)
{
    m_labelTimer.stop();
    m_volumeLabelVisible = false;
    m_transientLabel = text;
    m_labelTimer.start();
    Q_EMIT labelChanged();
}

QString PlayerOverlay::labelText() const
{
    if (!m_transientLabel.isEmpty())
        return m_transientLabel;
    if (m_muted)
        return u"Sem som"_s;
    return u"Volume %1%"_s.arg(m_volume);
}

// --- Picture size ----------------------------------------------------------------------------------

VideoFit::Mode PlayerOverlay::fitMode() const
{
    // setAspectMode clamps and cycleAspect wraps, which keeps this index inside the table.
    return PlayerText::aspectModes[size_t(m_aspectMode)].fit;
}

double PlayerOverlay::forcedAspect() const
{
    return PlayerText::aspectModes[size_t(m_aspectMode)].forcedRatio;
}

void PlayerOverlay::setAspectMode(int mode)
{
    m_aspectMode = std::clamp(mode, 0, int(PlayerText::aspectModes.size()) - 1);
    Q_EMIT pictureChanged();
}

void PlayerOverlay::cycleAspect()
{
    // With n modes, n - 1 is followed by 0.
    m_aspectMode = (m_aspectMode + 1) % int(PlayerText::aspectModes.size());
    showLabel(QString::fromUtf16(PlayerText::aspectModes[size_t(m_aspectMode)].name));
    Q_EMIT pictureChanged();
}
