#include "ui/UiScale.h"

#include "ui/UiImageProviders.h"

#include <QQmlEngine>

#include <cmath>

// The resolution QFont converts point sizes with (exported by Qt Gui, declared in a private header).
Q_GUI_EXPORT int qt_defaultDpiY();

UiScale &UiScale::instance()
{
    static UiScale scale;
    return scale;
}

UiScale *UiScale::create(QQmlEngine *engine, QJSEngine *)
{
    // Every component of the kit reads this singleton before it draws, which makes its creation the one
    // place where an engine is sure to get the image providers the kit draws with.
    registerUiImageProviders(engine);
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void UiScale::setCanvasScale(qreal scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0;
    if (qFuzzyCompare(scale, m_canvasScale))
        return;
    m_canvasScale = scale;
    Q_EMIT canvasScaleChanged();
}

qreal UiScale::pt(qreal pixels) const
{
    const int dpi = qt_defaultDpiY();
    return pixels * 72.0 / (dpi > 0 ? dpi : 96);
}
