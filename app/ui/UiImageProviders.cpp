/*
 * Serves the kit's two QML image sources, tinted vector icons and raster pictures, and decodes
 * pictures ahead on worker threads. A picture request goes through loadAssetImage, which tries the
 * memory cache, then a decode already started, then decodes on the calling thread. Scaled-down
 * copies go into the same cache under keys of their own. Started decodes sit in one mutex-guarded
 * table shared by all callers, and reach the cache only when a load collects them.
 */
#include "ui/UiImageProviders.h"

#include "base/AppPaths.h"
#include "ui/MemoryImageCache.h"
#include "ui/SvgPictureCache.h"

#include <QColor>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QtConcurrent>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultIconPixels = 64;

class IconImageProvider : public QQuickImageProvider
{
public:
    IconImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        // The last segment is always taken as the colour, so a key that itself contains a slash
        // needs one after it.
        const qsizetype slash = id.lastIndexOf(u'/');
        const QString key = slash > 0 ? id.left(slash) : id;
        QColor colour = Qt::white;
        if (slash > 0) {
            bool ok = false;
            // All eight digits are needed: "ff0000" parses as 0x00ff0000, whose alpha of 0 makes
            // the icon invisible. Text that is not hexadecimal leaves the icon white.
            const uint argb = id.mid(slash + 1).toUInt(&ok, 16);
            if (ok)
                colour = QColor::fromRgba(argb);
        }
        // The larger side decides, so 0x48 gives 48; an unset size has no positive side and falls
        // back to 64.
        int pixels = qMax(requestedSize.width(), requestedSize.height());
        if (pixels <= 0)
            pixels = defaultIconPixels;
        QImage image = SvgPictureCache::instance().renderTinted(u"icones/ic-"_s + key + u".svg"_s, pixels, colour);
        if (image.isNull()) {
            // A missing icon draws nothing rather than the engine's broken-image warning on every frame.
            image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised pixels.
            image.fill(Qt::transparent);
        }
        if (size)
            *size = image.size();
        return image;
    }
};

// The size a picture is handed over at for a requested size: fitted in the box, or with one side
// asked for (the other 0), that side and the proportions; never enlarged.
QSize fittedSize(QSize natural, QSize requested)
{
    // A null picture has an empty size and leaves here, before the divisions below.
    if (natural.isEmpty() || (requested.width() <= 0 && requested.height() <= 0))
        return natural;
    QSize fitted;
    // A 600x900 picture asked for at 0x300 becomes 200x300.
    if (requested.width() <= 0)
        fitted = QSize(qRound(qreal(natural.width()) * requested.height() / natural.height()), requested.height());
    else if (requested.height() <= 0)
        fitted = QSize(requested.width(), qRound(qreal(natural.height()) * requested.width() / natural.width()));
    else
        fitted = natural.scaled(requested, Qt::KeepAspectRatio);
    // A 1000x2 picture asked for at width 100 rounds to height 0, which is raised to 1.
    return fitted.width() < natural.width() ? fitted.expandedTo(QSize(1, 1)) : natural;
}

class AssetImageProvider : public QQuickImageProvider
{
public:
    AssetImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        QImage image = loadAssetImage(id);
        const QSize fitted = fittedSize(image.size(), requestedSize);
        if (!image.isNull() && fitted.width() < image.width()) {
            // The key carries the fitted size, so each size of a picture is cached apart from the
            // full one.
            const QString key = assetImageCacheKey(id) + u'@' + QString::number(fitted.width()) + u'x'
                                + QString::number(fitted.height());
            QImage scaled = MemoryImageCache::instance().find(key);
            if (scaled.isNull()) {
                // The proportions are already in the fitted size; keeping them again could round
                // to a size other than the key's.
                scaled = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                MemoryImageCache::instance().insert(key, scaled);
            }
            image = scaled;
        }
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

QString assetImageCacheKey(const QString &relativePath)
{
    return u"asset:"_s + relativePath;
}

namespace {

// The decodes started ahead, by relative path; each is taken out by the first load that needs it.
struct PendingDecodes
{
    QMutex mutex;
    QHash<QString, QFuture<QImage>> byPath;
};

PendingDecodes &pendingDecodes()
{
    static PendingDecodes pending;
    return pending;
}

QImage decodeAssetImage(const QString &relativePath)
{
    if (relativePath.isEmpty() || relativePath.contains(u".."))
        return {};
    // The format by name: left to guess, the image reader loads every image format plugin to ask it.
    QImageReader reader(AppPaths::asset(relativePath), QFileInfo(relativePath).suffix().toLatin1());
    // The suffix must therefore match the contents, or the read fails and the result is null.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Converting here does it once per decode, on the decoding thread.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return image;
}

} // namespace

QImage loadAssetImage(const QString &relativePath)
{
    const QString key = assetImageCacheKey(relativePath);
    QImage image = MemoryImageCache::instance().find(key);
    if (!image.isNull())
        return image;
    std::optional<QFuture<QImage>> started;
    {
        // The lock covers only taking the future out; waiting for it happens after release, so a
        // slow decode does not block loads of other pictures.
        QMutexLocker lock(&pendingDecodes().mutex);
        if (auto it = pendingDecodes().byPath.find(relativePath); it != pendingDecodes().byPath.end()) {
            started = *it;
            pendingDecodes().byPath.erase(it);
        }
    }
    // A null result is not cached, so the next load tries the file again.
    image = started ? started->result() : decodeAssetImage(relativePath);
    if (!image.isNull())
        MemoryImageCache::instance().insert(key, image);
    return image;
}

void startDecodingAssets(const QStringList &relativePaths)
{
    // Held over the whole loop, so that checking and inserting are one step; a path listed twice
    // is decoded once.
    QMutexLocker lock(&pendingDecodes().mutex);
    for (const QString &path : relativePaths) {
        if (pendingDecodes().byPath.contains(path) || MemoryImageCache::instance().contains(assetImageCacheKey(path)))
            continue;
        // The future keeps the decoded picture until a load takes it.
        pendingDecodes().byPath.insert(path, QtConcurrent::run(&decodeAssetImage, path));
    }
}

void registerUiImageProviders(QQmlEngine *engine)
{
    if (!engine)
        return;
    // The engine owns and deletes its providers, so each engine gets new ones.
    if (!engine->imageProvider(u"pelmox-icon"_s))
        engine->addImageProvider(u"pelmox-icon"_s, new IconImageProvider);
    if (!engine->imageProvider(u"pelmox-asset"_s))
        engine->addImageProvider(u"pelmox-asset"_s, new AssetImageProvider);
}
