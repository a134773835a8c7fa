#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// A painted item whose texture follows the pixel density it ends up with on screen (the design canvas
/// scale times the window's device-pixel ratio), so shapes stay sharp in any window size.
class CanvasPaintedItem : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit CanvasPaintedItem(QQuickItem *parent = nullptr);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updateTextureSize();
};

/// A rounded box filled with a linear gradient running from `start` to `end` (fractions of the box: the
/// default runs from the top-left to the bottom-right corner), with an optional border. The kit uses it
/// for the diagonal gradients, which Rectangle cannot draw.
class GradientBox : public CanvasPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList colours READ colours WRITE setColours NOTIFY changed)
    Q_PROPERTY(QPointF start READ start WRITE setStart NOTIFY changed)
    Q_PROPERTY(QPointF end READ end WRITE setEnd NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
    Q_PROPERTY(QColor borderColour READ borderColour WRITE setBorderColour NOTIFY changed)

public:
    explicit GradientBox(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QVariantList colours() const { return m_colours; }
    void setColours(const QVariantList &colours);
    QPointF start() const { return m_start; }
    void setStart(QPointF start);
    QPointF end() const { return m_end; }
    void setEnd(QPointF end);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    QColor borderColour() const { return m_borderColour; }
    void setBorderColour(const QColor &colour);

Q_SIGNALS:
    void changed();

private:
    void changedNow();
    QVariantList m_colours;
    QPointF m_start{0, 0};
    QPointF m_end{1, 1};
    qreal m_radius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColour = Qt::transparent;
};

/// The loading ring: a full circle in `trackColour` and an arc of `sweep` degrees in `colour` with round
/// caps, starting at the top; the stroke is `strokeFraction` of the side and the ring is inset by half
/// of it. Turning it is left to an animator.
class SpinnerRing : public CanvasPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY changed)
    Q_PROPERTY(QColor trackColour READ trackColour WRITE setTrackColour NOTIFY changed)
    Q_PROPERTY(qreal strokeFraction READ strokeFraction WRITE setStrokeFraction NOTIFY changed)
    Q_PROPERTY(qreal sweep READ sweep WRITE setSweep NOTIFY changed)

public:
    explicit SpinnerRing(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    QColor trackColour() const { return m_trackColour; }
    void setTrackColour(const QColor &colour);
    qreal strokeFraction() const { return m_strokeFraction; }
    void setStrokeFraction(qreal fraction);
    qreal sweep() const { return m_sweep; }
    void setSweep(qreal degrees);

Q_SIGNALS:
    void changed();

private:
    QColor m_colour = QColor(0x23, 0xD3, 0xF6);
    QColor m_trackColour = QColor(255, 255, 255, 26);
    qreal m_strokeFraction = 0.09;
    qreal m_sweep = 90;
};

/// The progress strip along the bottom edge of a rounded frame: the track across the whole width, the
/// fill up to `progress` (0..1), both cut by the frame's rounded bottom corners (`radius`).
class ProgressStrip : public CanvasPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor trackColour READ trackColour WRITE setTrackColour NOTIFY changed)
    Q_PROPERTY(QColor fillColour READ fillColour WRITE setFillColour NOTIFY changed)

public:
    explicit ProgressStrip(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor trackColour() const { return m_trackColour; }
    void setTrackColour(const QColor &colour);
    QColor fillColour() const { return m_fillColour; }
    void setFillColour(const QColor &colour);

Q_SIGNALS:
    void changed();

private:
    qreal m_progress = 0;
    qreal m_radius = 0;
    QColor m_trackColour = QColor(0, 0, 0, 138);
    QColor m_fillColour = QColor(0x23, 0xD3, 0xF6);
};
