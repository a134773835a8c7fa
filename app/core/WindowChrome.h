#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// Whether the app draws its own title bar (Wayland, and GNOME Shell on X11) or the window manager
/// decorates the window. Decided by the host before the window is created.
class WindowChrome : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool clientSideDecorations READ clientSideDecorations CONSTANT)

public:
    static WindowChrome &instance();
    static WindowChrome *create(QQmlEngine *, QJSEngine *);

    bool clientSideDecorations() const { return m_clientSide; }
    void setClientSideDecorations(bool clientSide) { m_clientSide = clientSide; }

private:
    WindowChrome() = default;
    bool m_clientSide = false;
};
