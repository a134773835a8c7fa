#pragma once

#include "playback/VideoFit.h"

#include <QString>

#include <array>

/// Texts and tables of the player's controls.
namespace PlayerText {

/// "mm:ss" below one hour, else "h:mm:ss" (hours without a leading zero); whole seconds, truncated.
QString formatTime(double seconds);

/// A speed as the controls write it: a whole number without decimals, any other in its shortest
/// decimal form with a point ("2", "0.75").
QString speedNumber(double rate);
/// The label of a speed in its menu: "Normal" for 1.0, else the number followed by "×".
QString speedLabel(double rate);

/// The speeds offered, in menu order.
inline constexpr std::array<double, 6> speeds{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

struct AspectMode
{
    const char16_t *name;
    VideoFit::Mode fit; ///< how the picture fits the page
    double forcedRatio; ///< 0: the stream's own
};

/// Indexed by aspectMode: "Original", "Preencher", "Esticar", "16:9", "4:3".
inline constexpr std::array<AspectMode, 5> aspectModes{{
    {u"Original", VideoFit::Contain, 0.0},
    {u"Preencher", VideoFit::Cover, 0.0},
    {u"Esticar", VideoFit::Fill, 0.0},
    {u"16:9", VideoFit::Contain, 16.0 / 9.0},
    {u"4:3", VideoFit::Contain, 4.0 / 3.0},
}};

/// What the "Pular Intro" offer depends on.
struct SkipIntroState
{
    bool live = false;
    int skipSeconds = 0; ///< the setting; 0 turns the feature off
    bool used = false;   ///< already used on this page
    double duration = 0;
    double position = 0;
    bool episodesOpen = false;
    bool playbackError = false;
};

/// "Pular Intro" is offered on movies and episodes longer than a minute, from 0:15 to 10:00 (whole
/// seconds), once per page, while the episode panel is closed and nothing failed.
bool skipIntroOffered(const SkipIntroState &state);

/// What a key does on the player page.
enum class KeyAction {
    None,
    Back,        ///< Escape, Backspace
    PlayPause,   ///< Space
    FullScreen,  ///< F11, F
    SeekBack,    ///< Left: 10 s back
    SeekForward, ///< Right: 10 s on
    Up,          ///< the channel above where the page zaps, else the volume up
    Down,        ///< the channel below where the page zaps, else the volume down
    ZapUp,       ///< Page Up: only where the page zaps
    ZapDown,     ///< Page Down
    Mute,        ///< M
    VolumeUp,    ///< +, 0 (also where Up and Down zap)
    VolumeDown,  ///< -, 9
};

/// The action of `key` with `modifiers` held: Ctrl, Alt, Meta or Shift make it none, except Shift
/// on "+" (which needs it on many layouts); the keypad counts as no modifier.
KeyAction keyActionOf(int key, int modifiers);

} // namespace PlayerText
