/*
 * Stores one small JSON record per account in the preferences and checks it against the current
 * catalog when reading it back. Both directions get the preference name from key, so they meet at
 * the same record.
 */
#include "livetv/LastChannelMemory.h"

#include "base/JsonText.h"
#include "settings/ParentalLock.h"
#include "storage/PreferencesStore.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace LastChannelMemory {

QString key(const QString &username)
{
    QString safe = username;
    for (QChar &c : safe) {
        // The name user.tv-7 gives ultimo_canal_user_tv_7.
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            c = u'_';
    }
    return u"ultimo_canal_"_s + safe;
}

void remember(const QString &username, const CatalogItem &channel)
{
    if (channel.isNull())
        return;
    // ordered_json keeps i before g, so the same channel gives the same text, such as
    // {"i":"101","g":"7"}, and the comparison below can skip a needless write.
    const nlohmann::ordered_json record = {{"i", channel.id().toStdString()},
                                           {"g", channel.categoryId().toStdString()}};
    const QString value = QString::fromStdString(record.dump());
    const QString preference = key(username);
    PreferencesStore &preferences = PreferencesStore::instance();
    if (preferences.readText(preference) != value)
        preferences.writeTextSoon(preference, value);
}

std::optional<Place> recall(const QString &username, const Catalog &catalog)
{
    if (catalog.isNull())
        return std::nullopt;
    const std::optional<QString> stored = PreferencesStore::instance().readText(key(username));
    if (!stored)
        return std::nullopt;
    const nlohmann::ordered_json record = JsonText::parse(stored->toUtf8());
    // The order matters: reading a missing key of a const object is undefined, and get throws when
    // the value is not a string.
    if (!record.is_object() || !record.contains("i") || !record.contains("g") || !record["i"].is_string()
        || !record["g"].is_string())
        return std::nullopt;
    const QString category = QString::fromStdString(record["g"].get<std::string>());
    const QString id = QString::fromStdString(record["i"].get<std::string>());
    // Only the category is checked; the caller may find no row for the id.
    if (catalog.rowsOfCategory(category).empty() || ParentalLock::instance().isHiddenCategory(catalog, category))
        return std::nullopt;
    return Place{category, id};
}

} // namespace LastChannelMemory
