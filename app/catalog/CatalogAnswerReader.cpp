// Reads the player API's catalog answers (the categories and items lists) into a Catalog.

#include "catalog/CatalogJson.h"

#include "base/Logging.h"
#include "base/RequestError.h"
#include "catalog/CatalogJsonReading.h"

#include <QDebug>
#include <QString>

#include <optional>
#include <string_view>

using namespace Qt::StringLiterals;
using namespace CatalogJson::detail;

namespace {

[[noreturn]] void invalidJson(const char *what)
{
    throw RequestError(RequestError::Kind::InvalidJson, u"invalid JSON in the %1"_s.arg(QLatin1StringView(what)));
}

[[noreturn]] void invalidData(const QString &message)
{
    throw RequestError(RequestError::Kind::InvalidData, message);
}

struct ItemFields
{
    Text streamId, seriesId, name, streamIcon, cover, extension, categoryId, added, lastModified, rating, epgChannelId,
        tvArchive, tvArchiveDuration;

    void clear()
    {
        for (Text *t : {&streamId, &seriesId, &name, &streamIcon, &cover, &extension, &categoryId, &added,
                        &lastModified, &rating, &epgChannelId, &tvArchive, &tvArchiveDuration})
            t->state = Text::Absent;
    }

    Text *forKey(std::string_view key)
    {
        switch (key.size()) {
        case 4:
            if (key == "name")
                return &name;
            break;
        case 5:
            if (key == "added")
                return &added;
            if (key == "cover")
                return &cover;
            break;
        case 6:
            if (key == "rating")
                return &rating;
            break;
        case 10:
            if (key == "tv_archive")
                return &tvArchive;
            break;
        case 14:
            if (key == "epg_channel_id")
                return &epgChannelId;
            break;
        case 9:
            if (key == "stream_id")
                return &streamId;
            if (key == "series_id")
                return &seriesId;
            break;
        case 11:
            if (key == "stream_icon")
                return &streamIcon;
            if (key == "category_id")
                return &categoryId;
            break;
        case 13:
            if (key == "last_modified")
                return &lastModified;
            break;
        case 19:
            if (key == "container_extension")
                return &extension;
            if (key == "tv_archive_duration")
                return &tvArchiveDuration;
            break;
        }
        return nullptr;
    }
};

/// Depth of a member value of an element of a top-level list (list, element, value).
constexpr int memberDepth = 3;

/// Reads one element of an items list into the builder. False on malformed JSON. An element that is
/// JSON but not a usable item (not an object, a non-text "container_extension", nested too deeply) is
/// skipped and counted: one bad entry of a provider must not hide the whole catalog.
class ItemReader
{
public:
    ItemReader(CatalogKind kind, CatalogBuilder &builder)
        : m_kind(kind)
        , m_series(kind == CatalogKind::series)
        , m_builder(builder)
    {
    }

    int skipped() const { return m_skipped; }

    bool operator()(od::value value)
    {
        od::object object;
        if (value.get_object().get(object)) {
            if (validateSkipped(std::move(value), memberDepth - 1) == Check::Invalid)
                return false;
            ++m_skipped;
            return true;
        }
        ItemFields &f = m_fields;
        f.clear();
        for (auto member : object) {
            od::field field;
            if (std::move(member).get(field))
                return false;
            std::string_view key;
            if (!memberKey(field, key))
                return false;
            Text *target = f.forKey(key);
            const Check check = target ? readText(field.value(), *target, memberDepth)
                                       : validateSkipped(field.value(), memberDepth);
            if (check == Check::Invalid)
                return false;
            if (check == Check::TooDeep) {
                // The rest of the element is passed over unread.
                ++m_skipped;
                return true;
            }
        }

        if (f.extension.hasValue() && !f.extension.isString) {
            ++m_skipped;
            return true;
        }

        const std::string_view id = idText(m_series ? f.seriesId : f.streamId);
        const std::string_view name = trimmed(orEmpty(f.name));

        const Text &iconSource = f.streamIcon.hasValue() ? f.streamIcon : f.cover;
        std::optional<std::string_view> icon;
        if (iconSource.hasValue() && iconSource.text.substr(0, 4) == "http")
            icon = iconSource.text;

        std::optional<std::string_view> extension;
        if (f.extension.hasValue())
            extension = f.extension.text;

        const Text &addedSource = f.added.hasValue() ? f.added : f.lastModified;
        const qint64 added = addedSource.hasValue() ? wholeNumber(addedSource.text) : 0;

        std::optional<std::string_view> rating;
        const std::string_view ratingText = trimmed(orEmpty(f.rating));
        if (!ratingText.empty() && ratingText != "0")
            rating = ratingText;

        // A channel keeps an archive when "tv_archive" is 1 and says for how many days.
        const qint64 archiveDays = wholeNumber(orEmpty(f.tvArchive)) == 1 ? wholeNumber(orEmpty(f.tvArchiveDuration)) : 0;

        m_builder.addItem(m_kind, id, name, icon, extension, orEmpty(f.categoryId), added, rating,
                          trimmed(orEmpty(f.epgChannelId)), archiveDays);
        return true;
    }

private:
    CatalogKind m_kind;
    bool m_series;
    CatalogBuilder &m_builder;
    ItemFields m_fields;
    int m_skipped = 0;
};

/// Reads the items answer into the builder; returns the number of elements skipped as malformed.
int readItems(QByteArray &bytes, CatalogKind kind, CatalogBuilder &builder)
{
    char *data = bytes.data();
    const size_t size = size_t(bytes.size());
    const auto [begin, end] = trimmedBounds(data, size);
    od::parser parser;
    if (end - begin >= 2 && data[begin] == '[' && data[end - 1] == ']') {
        ItemReader reader(kind, builder);
        if (walkListInPieces(parser, data, begin, end, size, reader))
            return reader.skipped();
        // Read it whole: that either succeeds or names the fault.
        builder.clearItems();
        ItemReader again(kind, builder);
        if (!walkWholeList(parser, data, size, again))
            invalidJson("items answer");
        return again.skipped();
    }
    // Not a list: no items, but the answer must still be JSON.
    if (!isValidJson(data, size))
        invalidJson("items answer");
    return 0;
}

/// Reads the categories answer into the builder; returns the number of elements skipped as
/// malformed (as for items: not an object, or nested too deeply).
int readCategories(od::document &doc, const char *whole, size_t wholeSize, CatalogBuilder &builder)
{
    od::json_type type;
    if (doc.type().get(type))
        invalidJson("categories answer");
    if (type != od::json_type::array) {
        if (!isValidJson(whole, wholeSize))
            invalidJson("categories answer");
        return 0;
    }
    od::array array;
    if (doc.get_array().get(array))
        invalidJson("categories answer");
    int skipped = 0;
    Text id, name;
    for (auto element : array) {
        od::value value;
        if (element.get(value))
            invalidJson("categories answer");
        od::object object;
        if (value.get_object().get(object)) {
            if (validateSkipped(std::move(value), memberDepth - 1) == Check::Invalid)
                invalidJson("categories answer");
            ++skipped;
            continue;
        }
        id.state = name.state = Text::Absent;
        bool tooDeep = false;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || !memberKey(field, key))
                invalidJson("categories answer");
            Text *target = key == "category_id" ? &id : key == "category_name" ? &name : nullptr;
            const Check check = target ? readText(field.value(), *target, memberDepth)
                                       : validateSkipped(field.value(), memberDepth);
            if (check == Check::Invalid)
                invalidJson("categories answer");
            if (check == Check::TooDeep) {
                tooDeep = true;
                break;
            }
        }
        if (tooDeep) {
            ++skipped;
            continue;
        }
        const std::string_view categoryId = idText(id);
        const qint64 total = builder.countOfCategory(categoryId);
        if (total > 0) {
            const std::string_view categoryName = trimmed(orEmpty(name));
            builder.addCategory(Category{QString::fromUtf8(categoryId.data(), qsizetype(categoryId.size())),
                                         QString::fromUtf8(categoryName.data(), qsizetype(categoryName.size())),
                                         total});
        }
    }
    if (!atEnd(doc))
        invalidJson("categories answer");
    return skipped;
}

void checkSize(const QByteArray &bytes)
{
    if (bytes.size() > CatalogBuilder::maxInputBytes)
        invalidData(u"the answer is too large (%1 bytes)"_s.arg(bytes.size()));
}

} // namespace

namespace CatalogJson {

Catalog parseAnswers(CatalogKind kind, QByteArray categoriesUtf8, QByteArray itemsUtf8, qint64 loadedAtMs)
{
    checkSize(categoriesUtf8);
    checkSize(itemsUtf8);
    CatalogBuilder builder(kind);
    // Item texts are slices of the answer, so its size bounds the text block; the reservation is
    // address space only until written, and the block is trimmed at the end. An item takes roughly
    // 300 bytes of answer.
    builder.reserve(size_t(itemsUtf8.size() / 200 + 16), size_t(itemsUtf8.size()));

    const int skippedItems = readItems(itemsUtf8, kind, builder);
    if (kind != CatalogKind::canais)
        builder.sortNewestFirst();
    od::parser parser;
    int skippedCategories = 0;
    {
        const simdjson::padded_string input = paddedCopy(categoriesUtf8.constData(), size_t(categoriesUtf8.size()));
        od::document doc;
        if (parser.iterate(input).get(doc))
            invalidJson("categories answer");
        skippedCategories = readCategories(doc, categoriesUtf8.constData(), size_t(categoriesUtf8.size()), builder);
    }
    if (skippedItems > 0)
        qCWarning(lcCatalog).noquote() << u"%1: %2 malformed item(s) skipped"_s.arg(catalogKindName(kind)).arg(skippedItems);
    if (skippedCategories > 0)
        qCWarning(lcCatalog).noquote() << u"%1: %2 malformed category(ies) skipped"_s.arg(catalogKindName(kind)).arg(skippedCategories);
    return builder.build(loadedAtMs);
}

} // namespace CatalogJson
