#pragma once

#include "catalog/Catalog.h"

#include <nlohmann/json.hpp>

#include <optional>

/// The compact JSON form of a CatalogItem, shared by the catalog cache file and the favourites:
/// {"i": id, "n": name, "t": kind index, "c": icon, "e": extension, "g": categoryId, "a": added,
/// "r": rating}, members in this order; "c", "e" and "r" only when present.
namespace CatalogItemJson {

nlohmann::ordered_json toJson(const CatalogItem &item);

/// Reads a record: "i", "n" and "g" by their text form ("g" absent gives ""); "t" must be an integer
/// index of a kind; "a" an integer (0 when absent); "c", "e", "r" texts, or absent/null for none.
/// nullopt when the value is not an object or a member has another type.
std::optional<CatalogItem> fromJson(const nlohmann::ordered_json &value);

} // namespace CatalogItemJson
