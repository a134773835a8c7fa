#pragma once

#include "catalog/Catalog.h"

#include <nlohmann/json.hpp>

#include <optional>

/// The compact JSON form of a CatalogItem as the favourites store it: {"i": id, "n": name, "t": kind
/// index, "c": icon, "e": extension, "g": categoryId, "a": added, "r": rating, "p": guide channel id,
/// "d": archive days}, members in this order; "c", "e", "r", "p" and "d" only when present. The catalog cache file holds its items in the same form but
/// does not go through this code: CatalogJson reads and writes them straight from the file's bytes
/// (a test checks that both writers give the same bytes for an item).
namespace CatalogItemJson {

nlohmann::ordered_json toJson(const CatalogItem &item);

/// What a "c", "e", "r", "p" or "d" member of another type than its own (and not null) does to the record.
enum class OtherTypes {
    Reject,   ///< the record is unreadable
    AsNone,   ///< the member counts as absent (favourites: one odd member must not cost the entry)
};

/// Reads a record: "i", "n" and "g" by their text form ("g" absent gives ""); "t" must be an integer
/// index of a kind; "a" an integer (0 when absent); "c", "e", "r", "p" texts, or absent/null for none;
/// "d" an integer (0 when absent).
/// nullopt when the value is not an object or a member has another type (for "c", "e" and "r" as
/// `otherTypes` says).
std::optional<CatalogItem> fromJson(const nlohmann::ordered_json &value, OtherTypes otherTypes = OtherTypes::Reject);

} // namespace CatalogItemJson
