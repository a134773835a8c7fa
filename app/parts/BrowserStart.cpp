/*
 * Picks a browser's starting category, using the favourites id when the catalog offers none.
 */
#include "parts/BrowserStart.h"

#include "catalog/Catalog.h"

QString BrowserStart::defaultCategory(const Catalog &catalog)
{
    const QString first = catalog.firstCategoryNotAdult();
    return first.isEmpty() ? favouritesId.toString() : first;
}
