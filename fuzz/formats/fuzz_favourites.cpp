// Input: the stored favourites value. Invariant: decoding and reading each record never crashes.

#include "FuzzSupport.h"
#include "library/FavouritesStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<CatalogItem> items = FavouritesStore::decodeStored(fuzzInput(data, size));
    for (const CatalogItem &item : items) {
        (void)item.key();
        (void)item.name();
        (void)item.icon();
        (void)item.extension();
        (void)item.rating();
        (void)item.added();
        (void)item.categoryId();
    }
    return 0;
}
