// Input: one byte choosing the kind, then the categories answer, a NUL byte, and the items answer.
// Invariants: decoding never crashes; a decoded catalog survives its cache file unchanged.

#include "catalog/CatalogJson.h"
#include "base/RequestError.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto kind = CatalogKind(data[0] % 3);
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = rest.indexOf('\0');
    const QByteArray categories = split < 0 ? QByteArray("[]") : rest.left(split);
    const QByteArray items = split < 0 ? rest : rest.mid(split + 1);
    try {
        const Catalog catalog = CatalogJson::parseAnswers(kind, CatalogJson::repairUtf8(categories),
                                                          CatalogJson::repairUtf8(items), 1);
        const QByteArray text = CatalogJson::toCacheText(catalog);
        const auto reread = CatalogJson::parseCacheFile(kind, text);
        if (!reread || CatalogJson::toCacheText(*reread) != text)
            std::abort();
    } catch (const RequestError &) {
    }
    return 0;
}
