// UTF-8 repair of answer bodies before they are decoded.

#include "catalog/CatalogJson.h"

#include <QByteArrayView>
#include <QString>

namespace CatalogJson {

QByteArray repairUtf8(QByteArray bytes)
{
    // The check alone runs at gigabytes per second, so valid bodies (nearly all) cost no copy.
    if (QByteArrayView(bytes).isValidUtf8())
        return bytes;
    return QString::fromUtf8(bytes).toUtf8();
}

} // namespace CatalogJson
