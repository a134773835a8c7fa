/*
 * Requests a picture from the cover pipeline whenever the address or decode width changes, and
 * draws it as one textured scene graph node. Setters only record state and schedule a repaint; the
 * paint step works out the rectangles, bakes rounded corners and uploads a texture. m_imageChanged
 * links the two: it stays set until a texture has been made from the current picture, which lets
 * hidden items put the upload off. At most one pipeline ticket is held at a time, and it is given
 * back before a new request and on destruction.
 */
#include "ui/CoverPicture.h"

#include "ui/CoverPipeline.h"
#include "ui/UiImageProviders.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>

CoverPicture::CoverPicture(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode for the item.
    setFlag(ItemHasContents, true);
}

CoverPicture::~CoverPicture()
{
    cancelRequest();
}

void CoverPicture::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    reload();
    Q_EMIT sourceChanged();
}

void CoverPicture::setDecodeWidth(int width)
{
    if (width == m_decodeWidth)
        return;
    m_decodeWidth = width;
    reload();
    Q_EMIT decodeWidthChanged();
}

void CoverPicture::setContain(bool contain)
{
    if (contain == m_contain)
        return;
    m_contain = contain;
    // The picture itself is unchanged, so m_imageChanged stays as it is; the paint step compares
    // the new target rectangle with the one the rounded copy was made for.
    update();
    Q_EMIT containChanged();
}

void CoverPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    // The corners are part of the texture, so another radius needs another upload.
    m_imageChanged = true;
    update();
    Q_EMIT radiusChanged();
}

void CoverPicture::setFallbackAsset(const QString &path)
{
    if (path == m_fallbackAsset)
        return;
    m_fallbackAsset = path;
    m_fallback = path.isEmpty() ? QImage() : loadAssetImage(path);
    m_imageChanged = true;
    update();
    Q_EMIT fallbackAssetChanged();
}

QImage CoverPicture::drawnImage() const
{
    if (!m_image.isNull())
        return m_image;
    // While loading, the result is a null image, so the fallback does not appear before the
    // outcome is known.
    if (m_status == Null || m_status == Error)
        return m_fallback;
    return {};
}

void CoverPicture::componentComplete()
{
    QQuickItem::componentComplete();
    // reload() returns early until the component is complete, so the initial QML properties lead
    // to one request made with all their values instead of one per setter.
    reload();
}

void CoverPicture::cancelRequest()
{
    if (m_ticket) {
        CoverPipeline::instance().cancel(m_ticket);
        m_ticket = 0;
    }
}

void CoverPicture::setStatus(Status status, bool fromMemory)
{
    if (status == m_status && fromMemory == m_fromMemory)
        return;
    m_status = status;
    m_fromMemory = fromMemory;
    Q_EMIT statusChanged();
}

void CoverPicture::reload()
{
    if (!isComponentComplete())
        return;
    cancelRequest();
    if (!m_image.isNull()) {
        m_image = QImage();
        m_imageChanged = true;
        update();
    }
    if (m_source.isEmpty() || !CoverPipeline::isLoadable(m_source)) {
        setStatus(m_source.isEmpty() ? Null : Error);
        m_imageChanged = true;
        update(); // the fallback, when there is one
        return;
    }
    const int width = m_decodeWidth > 0 ? m_decodeWidth : 300;
    if (const QImage hit = CoverPipeline::instance().cached(m_source, width); !hit.isNull()) {
        m_image = hit;
        m_imageChanged = true;
        update();
        setStatus(Ready, true);
        return;
    }
    setStatus(Loading);
    QPointer<CoverPicture> self(this);
    m_ticket = CoverPipeline::instance().request(m_source, width, [self](const CoverResult &result) {
        if (!self)
            return;
        // An answered ticket is spent; clearing it leaves nothing to cancel later.
        self->m_ticket = 0;
        if (!result.ok()) {
            self->setStatus(Error);
            self->m_imageChanged = true;
            self->update();
            return;
        }
        // Stored before the status changes, because pictureSize notifies through statusChanged and
        // its readers must already get the new size.
        self->m_image = result.image;
        self->m_imageChanged = true;
        self->update();
        self->setStatus(Ready, false);
    });
}

void CoverPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        // The rounded clip follows the item's size. Without a radius the same texture is merely
        // drawn into other rectangles.
        if (m_radius > 0)
            m_imageChanged = true;
        update();
    }
}

void CoverPicture::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A hidden item's new picture is left pending by the paint step, so becoming visible has to
    // ask for another pass.
    if (change == ItemVisibleHasChanged && value.boolValue && m_imageChanged)
        update();
}

QSGNode *CoverPicture::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // The cast holds because the only node this method ever returns is an image node.
    auto *node = static_cast<QSGImageNode *>(oldNode);
    const QImage picture = drawnImage();
    if (picture.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    // Hidden items are synchronised too (the hero's other slides, a page under another): their
    // textures wait until they are shown, as each new one is a large share of a frame's work on a
    // software renderer. What is already there stays, so showing a section again costs nothing.
    if (!isVisible() && (!node || m_imageChanged))
        return node;

    const QSizeF pictureSize = picture.size();
    const QRectF area = boundingRect();
    QRectF target;
    QRectF source;
    if (m_contain) {
        const QSizeF fitted = pictureSize.scaled(area.size(), Qt::KeepAspectRatio);
        target = QRectF(area.x() + (area.width() - fitted.width()) / 2,
                        area.y() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        source = QRectF(QPointF(0, 0), pictureSize);
    } else {
        // Cover: the picture fills the area; the overflowing part, centred, is cut off.
        const QSizeF seen = area.size().scaled(pictureSize, Qt::KeepAspectRatio);
        target = area;
        // An area of 100 × 150 and a picture of 300 × 300 give a seen part of 200 × 300, so 50
        // picture pixels are cut off at the left and at the right.
        source = QRectF((pictureSize.width() - seen.width()) / 2, (pictureSize.height() - seen.height()) / 2,
                        seen.width(), seen.height());
    }

    QImage drawn = picture;
    if (m_radius > 0) {
        // Bake the rounded clip of the item's area into the part of the picture that is drawn.
        if (m_rounded.isNull() || m_roundedFor != target || m_roundedRadius != m_radius
            || m_roundedSource != picture.cacheKey() || m_imageChanged) {
            // With 200 picture pixels over 100 units the scale is 2, so a radius of 8 units is
            // baked in as 16 pixels.
            const qreal s = source.width() / target.width(); // picture pixels per item unit
            const QSize pixels = source.size().toSize().expandedTo(QSize(1, 1));
            QImage rounded(pixels, QImage::Format_ARGB32_Premultiplied);
            rounded.fill(Qt::transparent);
            QPainter painter(&rounded);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The corners belong to the item, not to the picture. A contained picture that starts
            // 25 units down gets, at scale 3, a clip starting at -75, so its own edges may stay
            // square.
            const QRectF clipArea((area.x() - target.x()) * s, (area.y() - target.y()) * s, area.width() * s,
                                  area.height() * s);
            QPainterPath clip;
            clip.addRoundedRect(clipArea, m_radius * s, m_radius * s);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(picture.copy(source.toRect())));
            painter.drawPath(clip);
            painter.end();
            m_rounded = rounded;
            m_roundedFor = target;
            m_roundedRadius = m_radius;
            m_roundedSource = picture.cacheKey();
            // Forces the upload below even when only the geometry or the radius made the rounded
            // copy stale.
            m_imageChanged = true;
        }
        drawn = m_rounded;
        source = QRectF(QPointF(0, 0), QSizeF(drawn.size()));
    } else {
        m_rounded = QImage();
    }

    if (!node) {
        node = window()->createImageNode();
        // The node deletes its texture when it is replaced or when the node goes away, so repeated
        // uploads do not pile up.
        node->setOwnsTexture(true);
        m_imageChanged = true;
    }
    // Mipmaps only where the picture is shrunk more than twice: below that, linear filtering alone
    // draws it as well, and building them for every cover costs a large share of a frame that shows
    // new covers on a software renderer.
    const qreal shrink = source.width() / qMax<qreal>(1, target.width() * window()->effectiveDevicePixelRatio());
    // A part 600 pixels wide drawn over 100 units at a device ratio of 2 covers 200 screen pixels:
    // the shrink is 3, so mipmaps are built.
    const bool mipmaps = shrink > 2;
    if (m_imageChanged || mipmaps != m_textureHasMipmaps) {
        m_imageChanged = false;
        m_textureHasMipmaps = mipmaps;
        node->setTexture(window()->createTextureFromImage(
            drawn, mipmaps ? QQuickWindow::TextureHasMipmaps : QQuickWindow::CreateTextureOptions()));
        node->setFiltering(QSGTexture::Linear);
        node->setMipmapFiltering(mipmaps ? QSGTexture::Linear : QSGTexture::None);
    }
    // Set on every pass, since a resize can move the rectangles while the texture stays the same.
    node->setRect(target);
    node->setSourceRect(source);
    return node;
}
