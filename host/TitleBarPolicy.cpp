/*
 * Decides from two plain strings whether the app draws its own title bar, and fetches one of them,
 * the window manager's name, over the xcb connection Qt already holds. The name takes two hops: a
 * root window property gives a helper window, which carries the name. A step that fails yields an
 * empty name, which on X11 means no title bar of our own.
 */
#include "TitleBarPolicy.h"

#include <QGuiApplication>

#include <memory>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace TitleBarPolicy {

bool useClientSideTitleBar(const QString &platformName, const QString &x11WindowManagerName)
{
    // The prefix also admits variants such as "wayland-egl"; a name like "offscreen" gives false.
    if (platformName != u"xcb"_s)
        return platformName.startsWith(u"wayland"_s);
    return x11WindowManagerName == u"GNOME Shell"_s;
}

namespace {

struct FreeDeleter
{
    // xcb allocates replies with malloc, so they need free, not delete.
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

XcbReply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                                            xcb_atom_t type)
{
    // The limit counts 32-bit units: at most 4096 bytes come back.
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr));
}

} // namespace

QString x11WindowManagerName()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return {};
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return {};

    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t wmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const auto checkReply = property(connection, screen->root, check, XCB_ATOM_WINDOW);
    // A missing or wrongly typed property still gets a reply, with an empty value.
    if (!checkReply || xcb_get_property_value_length(checkReply.get()) < int(sizeof(xcb_window_t)))
        return {};
    const xcb_window_t wmWindow = *static_cast<xcb_window_t *>(xcb_get_property_value(checkReply.get()));
    const auto nameReply = property(connection, wmWindow, wmName, utf8);
    if (!nameReply)
        return {};
    // The value has no terminating zero, so its length goes along.
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(nameReply.get())),
                             xcb_get_property_value_length(nameReply.get()));
}

} // namespace TitleBarPolicy
