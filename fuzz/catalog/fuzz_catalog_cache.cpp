// Input: a catalog cache file. Invariants: reading never crashes; what is read writes back to a text
// that reads to the same catalog.

#include "catalog/CatalogJson.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto catalog = CatalogJson::parseCacheFile(CatalogKind::filmes, text);
    if (!catalog)
        return 0;
    const QByteArray written = CatalogJson::toCacheText(*catalog);
    const auto reread = CatalogJson::parseCacheFile(CatalogKind::filmes, written);
    if (!reread || CatalogJson::toCacheText(*reread) != written)
        std::abort();
    return 0;
}
