/*
 * Keeps the intro-skip length as one process-wide object shared by C++ and QML.
 */
#include "settings/SkipIntroSetting.h"

#include <QQmlEngine>

#include <algorithm>

SkipIntroSetting &SkipIntroSetting::instance()
{
    static SkipIntroSetting setting;
    return setting;
}

SkipIntroSetting *SkipIntroSetting::create(QQmlEngine *, QJSEngine *)
{
    // The object is a function-local static, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

bool SkipIntroSetting::isAllowed(qint64 seconds)
{
    // Compared as 64-bit: 4294967326 is refused instead of wrapping to 30.
    return std::ranges::find(allowedValues, seconds) != std::end(allowedValues);
}

void SkipIntroSetting::apply(qint64 seconds)
{
    if (!isAllowed(seconds) || seconds == m_seconds)
        return;
    m_seconds = int(seconds);
    Q_EMIT secondsChanged();
}
