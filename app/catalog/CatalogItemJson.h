#pragma once

#include "catalog/Catalog.h"

#include <nlohmann/json.hpp>

#include <optional>

/// The compact JSON form of a CatalogItem, shared by the catalog cache file and the favourites:
/// {"i": id, "n": name, "t": kind index, "c": icon, "e": extension, "g": categoryId, "a": added,
/// "r": rating}, members in this order; "c", "e" and "r" only when present.
namespace CatalogItemJson {

nlohmann::ordered_json toJson(const CatalogItem &item);

/// What a "c", "e" or "r" member that is neither a text nor null does to the record.
enum class OtherTypes {
    Reject,   ///< the record is unreadable
    AsNone,   ///< the member counts as absent (favourites: one odd member must not cost the entry)
};

/// Reads a record: "i", "n" and "g" by their text form ("g" absent gives ""); "t" must be an integer
/// index of a kind; "a" an integer (0 when absent); "c", "e", "r" texts, or absent/null for none.
/// nullopt when the value is not an object or a member has another type (for "c", "e" and "r" as
/// `otherTypes` says).
std::optional<CatalogItem> fromJson(const nlohmann::ordered_json &value, OtherTypes otherTypes = OtherTypes::Reject);

} // namespace CatalogItemJson
