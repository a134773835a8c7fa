#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The layout scale of the interface. Every length is a base value × `factor` on a canvas `canvasWidth`
/// logical pixels wide; `canvasScale` is how much the design canvas is stretched to fit the window, so
/// that pictures rasterised at run time (icons, painted shapes) can be drawn at the pixel density they
/// will finally have on screen.
class UiScale : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal factor READ factor CONSTANT)
    Q_PROPERTY(qreal canvasWidth READ canvasWidth CONSTANT)
    Q_PROPERTY(qreal canvasScale READ canvasScale WRITE setCanvasScale NOTIFY canvasScaleChanged)

public:
    static constexpr qreal Factor = 1.42;
    static constexpr qreal CanvasWidth = 1500.0;

    static UiScale &instance();
    static UiScale *create(QQmlEngine *engine, QJSEngine *);

    qreal factor() const { return Factor; }
    qreal canvasWidth() const { return CanvasWidth; }
    qreal canvasScale() const { return m_canvasScale; }
    void setCanvasScale(qreal scale);

    /// A base length in logical pixels of the canvas (base × 1.42).
    Q_INVOKABLE qreal px(qreal base) const { return base * Factor; }
    /// A length the design states in logical pixels of the canvas, not scaled: border, line and progress
    /// strip widths, the text field's corner radius, the subtitles. Written through here so that a bare
    /// number in QML is always a mistake.
    Q_INVOKABLE qreal unscaled(qreal pixels) const { return pixels; }
    /// The point size that draws text `pixels` logical pixels high. Fonts take whole pixel sizes only,
    /// while the kit's sizes are fractional (15.62, 17.04, ...); point sizes are exact.
    Q_INVOKABLE qreal pt(qreal pixels) const;

Q_SIGNALS:
    void canvasScaleChanged();

private:
    UiScale() = default;
    qreal m_canvasScale = 1.0;
};
