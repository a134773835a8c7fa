#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <memory>

class QSvgRenderer;

/// Parsed vector pictures of the asset folder, keyed by their path relative to it
/// ("icones/ic-heart-on.svg"). Filled ahead of time by the asset pre-loading and on first use by the
/// icon component; safe to use from any thread.
class SvgPictureCache
{
public:
    static SvgPictureCache &instance();

    bool contains(const QString &relativePath) const;
    /// Parses `svg` and keeps it under `relativePath`; false (and nothing kept) when it is not a usable
    /// picture.
    bool insert(const QString &relativePath, const QByteArray &svg);
    /// Reads and parses the asset file unless it is cached already; false when it cannot be used.
    bool load(const QString &relativePath);

    /// The picture contained and centred in a transparent square of `pixels`, every drawn pixel in
    /// `colour` (the drawing's own colours only decide coverage). Null when the picture is unusable.
    QImage renderTinted(const QString &relativePath, int pixels, const QColor &colour);

    void clear();
    int count() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<QSvgRenderer>> m_pictures;
};
