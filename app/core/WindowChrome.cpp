/*
 * Gives C++ and QML the same static object, which the QML engine must not delete.
 */
#include "core/WindowChrome.h"

#include <QQmlEngine>

WindowChrome &WindowChrome::instance()
{
    static WindowChrome chrome;
    return chrome;
}

WindowChrome *WindowChrome::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}
