/*
 * Parses SVG data into renderers kept in a hash by relative path, and draws tinted square images
 * from them. Drawing loads the file on first use, then works on a shared pointer taken from the
 * hash. One mutex guards the hash and also serialises the drawing itself.
 */
#include "ui/SvgPictureCache.h"

#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

SvgPictureCache &SvgPictureCache::instance()
{
    static SvgPictureCache cache;
    return cache;
}

bool SvgPictureCache::contains(const QString &relativePath) const
{
    QMutexLocker lock(&m_mutex);
    return m_pictures.contains(relativePath);
}

bool SvgPictureCache::insert(const QString &relativePath, const QByteArray &svg)
{
    // Parsing happens outside the lock, so it holds up no other thread. Two threads may parse the
    // same path; the later insert replaces the earlier renderer, which lives on while a drawing
    // still holds it.
    auto renderer = std::make_shared<QSvgRenderer>();
    if (!renderer->load(svg) || !renderer->isValid() || renderer->defaultSize().isEmpty())
        return false;
    // Parsed on whatever thread pre-loads; drawn later from the GUI thread.
    if (QCoreApplication::instance() && renderer->thread() != QCoreApplication::instance()->thread())
        renderer->moveToThread(QCoreApplication::instance()->thread());
    // Storing comes last: moveToThread() has to be called from the renderer's current thread,
    // before others can reach it.
    QMutexLocker lock(&m_mutex);
    m_pictures.insert(relativePath, std::move(renderer));
    return true;
}

bool SvgPictureCache::load(const QString &relativePath)
{
    if (contains(relativePath))
        return true;
    // Two dots in a row refuse the path, even within a name such as a..b.svg.
    if (relativePath.contains(u".."))
        return false;
    QFile file(AppPaths::asset(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return insert(relativePath, file.readAll());
}

QImage SvgPictureCache::renderTinted(const QString &relativePath, int pixels, const QColor &colour)
{
    if (pixels <= 0 || !load(relativePath))
        return {};
    std::shared_ptr<QSvgRenderer> renderer;
    {
        QMutexLocker lock(&m_mutex);
        renderer = m_pictures.value(relativePath);
    }
    // A clear() on another thread can empty the hash between the load and the lookup.
    if (!renderer)
        return {};

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF natural = renderer->viewBoxF().size().isEmpty() ? QSizeF(renderer->defaultSize())
                                                                   : renderer->viewBoxF().size();
    // A 24 by 12 drawing in 48 pixels becomes 48 by 24 and starts 12 pixels down.
    QSizeF fitted = natural.scaled(QSizeF(pixels, pixels), Qt::KeepAspectRatio);
    const QRectF target((pixels - fitted.width()) / 2.0, (pixels - fitted.height()) / 2.0, fitted.width(),
                        fitted.height());
    {
        // QSvgRenderer is not reentrant: one drawing at a time.
        QMutexLocker lock(&m_mutex);
        renderer->render(&painter, target);
    }
    // SourceIn takes the colour from the fill and scales its alpha by what is already drawn, so
    // smooth edges survive: a half-covered pixel ends up as half-strength colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    return image;
}

void SvgPictureCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_pictures.clear();
}

int SvgPictureCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_pictures.size());
}
