/*
 * Converts single items to and from a compact JSON object with one-letter keys. Writing leaves out
 * optional members that have no value, and reading turns their absence back into "none". Reading
 * checks the required kind first, then the numbers and optional texts, and builds the item only
 * once all of them are accepted.
 */
#include "catalog/CatalogItemJson.h"

#include "base/JsonText.h"

#include <algorithm>

using json = nlohmann::ordered_json;

namespace CatalogItemJson {

json toJson(const CatalogItem &item)
{
    // An ordered object keeps insertion order, so the order of the assignments below is the order
    // of the members in the output.
    json object = json::object();
    object["i"] = item.id().toStdString();
    object["n"] = item.name().toStdString();
    object["t"] = catalogKindIndex(item.kind());
    if (const auto icon = item.icon())
        object["c"] = icon->toStdString();
    if (const auto extension = item.extension())
        object["e"] = extension->toStdString();
    object["g"] = item.categoryId().toStdString();
    object["a"] = item.added();
    if (const auto rating = item.rating())
        object["r"] = rating->toStdString();
    if (const QString epgId = item.epgChannelId(); !epgId.isEmpty())
        object["p"] = epgId.toStdString();
    if (const int days = item.archiveDays(); days > 0)
        object["d"] = days;
    return object;
}

namespace {

/// A text member or none; false when the member has another type and such members are rejected.
bool optionalText(const json &object, const char *key, std::optional<QString> &out, OtherTypes otherTypes)
{
    const json *value = JsonText::member(object, key);
    if (!value || value->is_null())
        return true;
    // With AsNone the call succeeds and leaves `out` untouched, so the caller's nullopt stands.
    if (!value->is_string())
        return otherTypes == OtherTypes::AsNone;
    out = QString::fromStdString(value->get_ref<const std::string &>());
    return true;
}

} // namespace

std::optional<CatalogItem> fromJson(const json &value, OtherTypes otherTypes)
{
    if (!value.is_object())
        return std::nullopt;
    const json *kindValue = JsonText::member(value, "t");
    // A kind written as 1.0 or "1" is refused too, whatever otherTypes says.
    if (!kindValue || !kindValue->is_number_integer())
        return std::nullopt;
    const auto kind = catalogKindFromIndex(kindValue->get<qint64>());
    if (!kind)
        return std::nullopt;
    qint64 added = 0;
    if (const json *addedValue = JsonText::member(value, "a"); addedValue && !addedValue->is_null()) {
        // Unlike "d" below, a wrong type here rejects the record even with AsNone.
        if (!addedValue->is_number_integer())
            return std::nullopt;
        added = addedValue->get<qint64>();
    }
    qint64 archiveDays = 0;
    if (const json *daysValue = JsonText::member(value, "d"); daysValue && !daysValue->is_null()) {
        // Clamped while still 64 bits wide, so the cast to int at the end cannot change the value:
        // 70000 becomes 65535, -3 becomes 0.
        if (daysValue->is_number_integer())
            archiveDays = std::clamp<qint64>(daysValue->get<qint64>(), 0, 0xFFFF);
        else if (otherTypes == OtherTypes::Reject)
            return std::nullopt;
    }
    std::optional<QString> icon, extension, rating, epgId;
    // Stops at the first text that is refused; under AsNone none of these calls fails.
    if (!optionalText(value, "c", icon, otherTypes) || !optionalText(value, "e", extension, otherTypes)
        || !optionalText(value, "r", rating, otherTypes) || !optionalText(value, "p", epgId, otherTypes))
        return std::nullopt;
    // A missing guide id becomes the empty string, which is how CatalogItem expresses "none" for
    // it, while icon, extension and rating stay optional.
    return CatalogItem(*kind, JsonText::memberText(value, "i"), JsonText::memberText(value, "n"), std::move(icon),
                       std::move(extension), JsonText::memberText(value, "g"), added, std::move(rating),
                       epgId.value_or(QString()), int(archiveDays));
}

} // namespace CatalogItemJson
