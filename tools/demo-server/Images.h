#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace Demo {

/// What a generated picture shows.
struct ImageSpec
{
    enum class Shape { Poster, Backdrop, Still, TitleLogo, ChannelLogo };
    Shape shape = Shape::Poster;
    int width = 342;
    QString title;
    QString subtitle;   ///< year, season and episode, ...
    quint64 colourSeed = 0;
    bool png = false;   ///< PNG (logos, with transparency) or JPEG
    QByteArray key() const;
};

/// Pictures drawn with QPainter in worker threads, kept in a bounded memory cache.
class ImageService : public QObject
{
    Q_OBJECT
public:
    explicit ImageService(QObject *parent = nullptr);

    /// Calls `done` with the encoded picture (on this object's thread), drawing it when not cached.
    void get(const ImageSpec &spec, QObject *context, std::function<void(QByteArray)> done);

    /// Width in pixels for a TMDB-style size segment ("w342", "original", "w600_and_h900_bestv2");
    /// 0 when the segment is not one of them.
    static int widthForSize(QStringView size, ImageSpec::Shape shape);

    static QByteArray render(const ImageSpec &spec);

private:
    QCache<QByteArray, QByteArray> m_cache;
    QHash<QByteArray, QList<std::function<void(QByteArray)>>> m_pending;
};

} // namespace Demo
