#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// Draws one network picture loaded through the cover pipeline, decoded at `decodeWidth`, contained or
/// covering its area, centred, optionally clipped to rounded corners (`radius`, baked into the drawn
/// picture with smooth edges, so no offscreen layer is needed in long grids). The drawing part of
/// CoverImage.qml, which adds the fade-in. Nothing is requested for an empty address or one that does
/// not start with "http"; then, and when loading fails, `fallbackAsset` (a raster asset) is drawn in the
/// same way when it is set.
class CoverPicture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)
    Q_PROPERTY(bool contain READ contain WRITE setContain NOTIFY containChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QString fallbackAsset READ fallbackAsset WRITE setFallbackAsset NOTIFY fallbackAssetChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool fromMemory READ fromMemory NOTIFY statusChanged)
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CoverPicture(QQuickItem *parent = nullptr);
    ~CoverPicture() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);
    bool contain() const { return m_contain; }
    void setContain(bool contain);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QString fallbackAsset() const { return m_fallbackAsset; }
    void setFallbackAsset(const QString &path);
    Status status() const { return m_status; }
    /// Ready from the memory cache at once (no fade wanted).
    bool fromMemory() const { return m_fromMemory; }
    QSize pictureSize() const { return m_image.size(); }

Q_SIGNALS:
    void sourceChanged();
    void decodeWidthChanged();
    void containChanged();
    void radiusChanged();
    void fallbackAssetChanged();
    void statusChanged();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void reload();
    void cancelRequest();
    void setStatus(Status status, bool fromMemory = false);
    QImage drawnImage() const;

    QString m_source;
    int m_decodeWidth = 300;
    bool m_contain = false;
    qreal m_radius = 0;
    QString m_fallbackAsset;
    QImage m_fallback;
    Status m_status = Null;
    bool m_fromMemory = false;
    QImage m_image;
    bool m_imageChanged = false;
    bool m_textureHasMipmaps = false;
    // The rounded copy last drawn and what it was made for.
    QImage m_rounded;
    QRectF m_roundedFor;
    qreal m_roundedRadius = -1;
    qint64 m_roundedSource = 0;
    quint64 m_ticket = 0;
};
