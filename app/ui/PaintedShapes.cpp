/*
 * Draws a gradient box, a spinner ring and a progress strip with QPainter, on a common base that
 * sizes their texture. The base recomputes that size when the item is resized, changes window or
 * pixel ratio, or when the canvas scale changes. The shapes' setters ignore a value equal to the
 * current one; otherwise they store it, request a repaint and emit the class's single change
 * signal. Painting works from the stored values in item coordinates, whatever the texture density.
 */
#include "ui/PaintedShapes.h"

#include "ui/UiScale.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

CanvasPaintedItem::CanvasPaintedItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The canvas scale can change while the item's own geometry stays the same, so neither
    // override below would notice it.
    connect(&UiScale::instance(), &UiScale::canvasScaleChanged, this, &CanvasPaintedItem::updateTextureSize);
}

void CanvasPaintedItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        updateTextureSize();
}

void CanvasPaintedItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        updateTextureSize();
}

// Example: a 100 by 40 item at canvas scale 1.5 on a screen with ratio 2 has density 3 and gets a
// 300 by 120 texture. Rounding up keeps a fractional last pixel covered. Outside a window the
// ratio counts as 1, and entering one calls this again.
void CanvasPaintedItem::updateTextureSize()
{
    const qreal density = UiScale::instance().canvasScale() * (window() ? window()->effectiveDevicePixelRatio() : 1.0);
    const QSize pixels(int(std::ceil(width() * density)), int(std::ceil(height() * density)));
    // An item without area keeps its former texture size; the resize that gives it an area comes
    // back here.
    if (pixels.isEmpty())
        return;
    // The painter keeps item coordinates; only the texture gets denser.
    setTextureSize(pixels);
    update();
}

GradientBox::GradientBox(QQuickItem *parent)
    : CanvasPaintedItem(parent)
{
}

// All properties notify through this one signal, so changing one also re-evaluates bindings on the
// others.
void GradientBox::changedNow()
{
    update();
    Q_EMIT changed();
}

void GradientBox::setColours(const QVariantList &colours)
{
    if (colours == m_colours)
        return;
    m_colours = colours;
    changedNow();
}

void GradientBox::setStart(QPointF start)
{
    if (start == m_start)
        return;
    m_start = start;
    changedNow();
}

void GradientBox::setEnd(QPointF end)
{
    if (end == m_end)
        return;
    m_end = end;
    changedNow();
}

void GradientBox::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    changedNow();
}

void GradientBox::setBorderWidth(qreal width)
{
    if (qFuzzyCompare(width, m_borderWidth))
        return;
    m_borderWidth = width;
    changedNow();
}

void GradientBox::setBorderColour(const QColor &colour)
{
    if (colour == m_borderColour)
        return;
    m_borderColour = colour;
    changedNow();
}

void GradientBox::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Limited to half the shorter side: a 100 by 20 box with radius 30 gets 10 and becomes a pill.
    const qreal radius = std::min({m_radius, box.width() / 2, box.height() / 2});

    QLinearGradient gradient(QPointF(m_start.x() * box.width(), m_start.y() * box.height()),
                             QPointF(m_end.x() * box.width(), m_end.y() * box.height()));
    // Colours are spaced evenly: three land at 0, 0.5 and 1. A single one goes to 0, which avoids
    // dividing by zero. With none, the fill below must be transparent, because a gradient without
    // stops would run from black to white.
    const qsizetype n = m_colours.size();
    for (qsizetype i = 0; i < n; ++i)
        gradient.setColorAt(n == 1 ? 0.0 : qreal(i) / qreal(n - 1), m_colours.at(i).value<QColor>());
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter->fillPath(shape, n > 0 ? QBrush(gradient) : QBrush(Qt::transparent));

    if (m_borderWidth > 0 && m_borderColour.alpha() > 0) {
        // The border lies inside the box, as a Rectangle's does.
        const qreal half = m_borderWidth / 2;
        // A pen straddles its path, so the path moves in by half the width. A border of 4 on a 100
        // wide box runs from 2 to 98 and its outer edge meets 0 and 100; a corner radius of 10
        // becomes 8 on the path, keeping 10 outside.
        const QRectF line = box.adjusted(half, half, -half, -half);
        const qreal r = std::max<qreal>(0, radius - half);
        painter->setPen(QPen(m_borderColour, m_borderWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(line, r, r);
    }
}

SpinnerRing::SpinnerRing(QQuickItem *parent)
    : CanvasPaintedItem(parent)
{
}

void SpinnerRing::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
    Q_EMIT changed();
}

void SpinnerRing::setTrackColour(const QColor &colour)
{
    if (colour == m_trackColour)
        return;
    m_trackColour = colour;
    update();
    Q_EMIT changed();
}

void SpinnerRing::setStrokeFraction(qreal fraction)
{
    if (qFuzzyCompare(fraction, m_strokeFraction))
        return;
    m_strokeFraction = fraction;
    update();
    Q_EMIT changed();
}

void SpinnerRing::setSweep(qreal degrees)
{
    if (qFuzzyCompare(degrees, m_sweep))
        return;
    m_sweep = degrees;
    update();
    Q_EMIT changed();
}

void SpinnerRing::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    if (side <= 0)
        return;
    const qreal stroke = side * m_strokeFraction;
    // Centres the ring in the longer direction and insets it so the stroke's outer edge touches
    // the square. A 100 by 60 item with fraction 0.1 has side 60 and stroke 6, so the ring starts
    // at (23, 3) and is 54 across.
    const QRectF ring((width() - side) / 2 + stroke / 2, (height() - side) / 2 + stroke / 2, side - stroke,
                      side - stroke);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(m_trackColour, stroke));
    painter->drawEllipse(ring);
    QPen arc(m_colour, stroke);
    // Round caps reach half a stroke past both ends, so the arc looks a little longer than its
    // sweep.
    arc.setCapStyle(Qt::RoundCap);
    painter->setPen(arc);
    // QPainter counts angles counter-clockwise from three o'clock in 1/16 degrees: start at the top (90)
    // and sweep clockwise (negative).
    painter->drawArc(ring, 90 * 16, int(-m_sweep * 16));
}

ProgressStrip::ProgressStrip(QQuickItem *parent)
    : CanvasPaintedItem(parent)
{
}

void ProgressStrip::setProgress(qreal progress)
{
    // The finite test has to come first, since clamping would let a NaN through; NaN and
    // infinities become 0.
    progress = std::clamp<qreal>(std::isfinite(progress) ? progress : 0, 0, 1);
    // qFuzzyCompare is relative and finds hardly anything equal to 0; adding 1 to both sides makes
    // it usable across 0 to 1.
    if (qFuzzyCompare(progress + 1, m_progress + 1))
        return;
    m_progress = progress;
    update();
    Q_EMIT changed();
}

void ProgressStrip::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT changed();
}

void ProgressStrip::setTrackColour(const QColor &colour)
{
    if (colour == m_trackColour)
        return;
    m_trackColour = colour;
    update();
    Q_EMIT changed();
}

void ProgressStrip::setFillColour(const QColor &colour)
{
    if (colour == m_fillColour)
        return;
    m_fillColour = colour;
    update();
    Q_EMIT changed();
}

void ProgressStrip::paint(QPainter *painter)
{
    if (width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // A rounded rectangle that ends at the strip's bottom edge and reaches far above it: only its bottom
    // corners cut the strip.
    const qreal r = std::max<qreal>(0, m_radius);
    QPainterPath frame;
    // With height 4 and radius 12 the frame starts at -25 and is 29 tall, so it ends at 4, and its
    // top corners finish at -13, well above the strip.
    frame.addRoundedRect(QRectF(0, height() - 2 * r - height() - 1, width(), 2 * r + height() + 1), r, r);
    painter->setClipPath(frame);
    painter->fillRect(QRectF(0, 0, width(), height()), m_trackColour);
    // Painted over the track, so a translucent fill lets the track show through. Its leading edge
    // is straight, except where the clip cuts it.
    painter->fillRect(QRectF(0, 0, width() * m_progress, height()), m_fillColour);
}
