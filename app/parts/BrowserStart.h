#pragma once

#include "library/FavouritesStore.h"

#include <QString>
#include <QStringView>

class Catalog;

/// What a movies or series browser shows first, shared by the browser and the home page that warms
/// its covers ahead of it.
namespace BrowserStart {

/// The pseudo-category of the user's favourite titles.
inline constexpr QStringView favouritesId = FavouritesStore::categoryId;
/// How many covers of a category are fetched before it shows, and how wide they are decoded.
inline constexpr int warmUpCovers = 28;
inline constexpr int coverDecodeWidth = 300;

/// The first category that is not adult, or the favourites when every category is.
QString defaultCategory(const Catalog &catalog);

} // namespace BrowserStart
