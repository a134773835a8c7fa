// The provider's catalog answers: the categories answer and the items answer, split at the first NUL
// byte; the first byte picks the catalog's kind. Bad answers may throw RequestError, never crash.

#include "base/RequestError.h"
#include "catalog/CatalogJson.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto kind = CatalogKind(data[0] % 3);
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = rest.indexOf('\0');
    const QByteArray categories = split < 0 ? rest : rest.left(split);
    const QByteArray items = split < 0 ? QByteArray("[]") : rest.mid(split + 1);
    try {
        const Catalog catalog = CatalogJson::parseAnswers(kind, categories, items, 0);
        // What was read must also survive its own cache form.
        const auto again = CatalogJson::parseCacheFile(kind, CatalogJson::toCacheText(catalog));
        if (!again || again->size() != catalog.size())
            __builtin_trap();
    } catch (const RequestError &) {
    }
    return 0;
}
