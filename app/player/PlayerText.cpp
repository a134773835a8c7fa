/*
 * Pure functions behind the player's controls: they format times and speeds, decide whether the
 * intro offer applies, and map a key with its modifiers to an action. They keep no state between
 * calls.
 */
#include "player/PlayerText.h"

#include <QLocale>
#include <qnamespace.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace PlayerText {

QString formatTime(double seconds)
{
    // Negative, NaN and infinite input all give 0; casting the last two to an integer would be
    // undefined. 3725.9 truncates to 3725, which splits into 1 h, 2 min and 5 s: "1:02:05".
    const qint64 total = seconds > 0 && std::isfinite(seconds) ? qint64(seconds) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 secs = total % 60;
    const QString mmss = u"%1:%2"_s.arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + mmss : mmss;
}

QString speedNumber(double rate)
{
    if (rate == std::floor(rate))
        return QString::number(qint64(rate));
    // The shortest form that reads back as the same number.
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

QString speedLabel(double rate)
{
    if (rate == 1.0)
        return u"Normal"_s;
    return speedNumber(rate) + u"×"_s;
}

bool skipIntroOffered(const SkipIntroState &state)
{
    // Truncating first keeps the offer through 600.9 s, while 14.9 s counts as 14 and is still too
    // early.
    const auto wholeSeconds = qint64(state.position);
    return !state.live && state.skipSeconds > 0 && !state.used && state.duration > 60 && wholeSeconds >= 15
           && wholeSeconds <= 600 && !state.episodesOpen && !state.playbackError;
}

KeyAction keyActionOf(int key, int modifiers)
{
    const int held = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    // Tested before the general modifier check, which would reject Shift; Ctrl with + fails here
    // and then falls to None.
    if (key == Qt::Key_Plus && (held & ~int(Qt::ShiftModifier)) == 0)
        return KeyAction::VolumeUp;
    if (held)
        return KeyAction::None;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        return KeyAction::Back;
    case Qt::Key_Space:
        return KeyAction::PlayPause;
    case Qt::Key_F11:
    case Qt::Key_F:
        return KeyAction::FullScreen;
    case Qt::Key_Left:
        return KeyAction::SeekBack;
    case Qt::Key_Right:
        return KeyAction::SeekForward;
    case Qt::Key_Up:
        return KeyAction::Up;
    case Qt::Key_Down:
        return KeyAction::Down;
    case Qt::Key_PageUp:
        return KeyAction::ZapUp;
    case Qt::Key_PageDown:
        return KeyAction::ZapDown;
    case Qt::Key_M:
        return KeyAction::Mute;
    case Qt::Key_0:
        return KeyAction::VolumeUp;
    case Qt::Key_Minus:
    case Qt::Key_9:
        return KeyAction::VolumeDown;
    default:
        return KeyAction::None;
    }
}

} // namespace PlayerText
