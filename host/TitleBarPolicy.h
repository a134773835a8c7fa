#pragma once

#include <QString>

/// Whether the app draws its own title bar: on Wayland, and on X11 when the window manager calls
/// itself "GNOME Shell"; elsewhere the window manager's decorations are used.
namespace TitleBarPolicy {

bool useClientSideTitleBar(const QString &platformName, const QString &x11WindowManagerName);

/// The _NET_WM_NAME of the running X11 window manager, or empty (none running, or not on X11).
QString x11WindowManagerName();

} // namespace TitleBarPolicy
