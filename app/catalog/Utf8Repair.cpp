// UTF-8 repair of answer bodies before they are decoded.

#include "catalog/CatalogJson.h"

#include <QByteArrayView>
#include <QString>

namespace CatalogJson {

namespace {

/// Pieces repaired through UTF-16 one at a time: the only copies beside the result are one piece's.
constexpr qsizetype repairPiece = qsizetype(1) << 20;

} // namespace

QByteArray repairUtf8(QByteArray bytes)
{
    // The check alone runs at gigabytes per second, so valid bodies (nearly all) cost no copy.
    const QByteArrayView all(bytes);
    if (all.isValidUtf8())
        return bytes;
    // Each piece ends just after an ASCII byte, which no sequence spans and after which the decoder
    // starts afresh: the pieces come out as the whole would, invalid sequences replaced by U+FFFD.
    QByteArray repaired;
    repaired.reserve(bytes.size() + bytes.size() / 64 + 16);
    qsizetype begin = 0;
    while (begin < all.size()) {
        qsizetype end = std::min(begin + repairPiece, all.size());
        while (end < all.size() && uchar(all[end - 1]) >= 0x80)
            ++end;
        const QByteArrayView piece = all.sliced(begin, end - begin);
        if (piece.isValidUtf8())
            repaired.append(piece);
        else
            repaired.append(QString::fromUtf8(piece).toUtf8());
        begin = end;
    }
    return repaired;
}

} // namespace CatalogJson
