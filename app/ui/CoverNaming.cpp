/*
 * Maps a cover address to a smaller TMDB picture and to a stable file name, using nothing but the
 * text itself.
 */
#include "ui/CoverNaming.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString tmdbImageForWidth(const QString &address, int decodeWidth)
{
    if (decodeWidth > 400)
        return address;
    static const QRegularExpression sizedPath(
        u"image\\.tmdb\\.org/t/p/(?:w500|w600_and_h900_bestv2|w780|original)/"_s);
    QString result = address;
    result.replace(sizedPath, u"image.tmdb.org/t/p/w342/"_s);
    return result;
}

QString coverFileName(const QString &url)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    const QByteArray bytes = url.toUtf8();
    for (const char c : bytes) {
        hash ^= quint64(quint8(c));
        hash *= 0x100000001b3ULL;
    }
    const qint64 value = qint64(hash);
    // With all 64 bits set the signed value is -1 and ~hash + 1 is 1, giving "-1". Unsigned
    // arithmetic cannot overflow here.
    if (value < 0)
        return u"-"_s + QString::number(~hash + 1, 16); // the magnitude, also for the smallest value
    return QString::number(hash, 16);
}
