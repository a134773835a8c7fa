// The only translation unit that includes simdjson (it compiles slowly): catalog answers, catalog
// cache files and UTF-8 repair of large bodies.

#include "catalog/CatalogJson.h"

#include "catalog/HttpFetch.h"
#include "catalog/RequestError.h"

#include <QChar>
#include <QString>

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;
namespace od = simdjson::ondemand;

namespace {

// ---- input ----

/// simdjson reads up to SIMDJSON_PADDING bytes past the end: make room without copying when the
/// array is not shared.
simdjson::padded_string_view padded(QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    bytes.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    return simdjson::padded_string_view(bytes.constData(), size_t(size), size_t(bytes.capacity()));
}

/// True when nothing but white space follows what the reader consumed.
bool atEnd(od::document &doc)
{
    return doc.current_location().error() != simdjson::SUCCESS;
}

/// Full validation, for answers that are not lists (rare: error objects and the like).
bool isValidJson(const simdjson::padded_string_view &input)
{
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    return !parser.parse(input.data(), input.length(), false).get(element);
}

// ---- text forms ----

/// One member value as read: absent, null, or its text form.
struct Text
{
    enum State : quint8 { Absent, Null, Value };
    State state = Absent;
    bool isString = false;
    std::string_view text;
    std::string scratch; ///< backing store for text forms that are not slices of the input

    bool hasValue() const { return state == Value; }
};

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimJsonSpace(std::string_view v)
{
    while (!v.empty() && isJsonSpace(v.back()))
        v.remove_suffix(1);
    while (!v.empty() && isJsonSpace(v.front()))
        v.remove_prefix(1);
    return v;
}

/// Numbers keep their written form when they are plain integers; others take the shortest form that
/// reads back to the same double, with ".0" for integral values (the usual JSON writer's form).
bool numberText(std::string_view token, Text &out)
{
    bool plainInteger = !token.empty();
    for (size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (!((c >= '0' && c <= '9') || (c == '-' && i == 0))) {
            plainInteger = false;
            break;
        }
    }
    if (plainInteger) {
        out.text = token;
        return true;
    }
    double value = 0;
    const auto parsed = std::from_chars(token.data(), token.data() + token.size(), value);
    if (parsed.ec != std::errc() || !std::isfinite(value))
        return false;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.scratch.assign(buffer, written.ptr);
    if (out.scratch.find_first_of(".eE") == std::string::npos)
        out.scratch += ".0";
    out.text = out.scratch;
    return true;
}

/// Reads `value` into `out` as its text form. False on malformed JSON.
bool readText(od::value value, Text &out)
{
    od::json_type type;
    if (value.type().get(type))
        return false;
    out.isString = false;
    switch (type) {
    case od::json_type::string: {
        if (value.get_string().get(out.text))
            return false;
        out.isString = true;
        out.state = Text::Value;
        return true;
    }
    case od::json_type::number: {
        const std::string_view token = value.raw_json_token();
        out.state = Text::Value;
        return numberText(trimJsonSpace(token), out);
    }
    case od::json_type::boolean: {
        bool flag = false;
        if (value.get_bool().get(flag))
            return false;
        out.text = flag ? std::string_view("true") : std::string_view("false");
        out.state = Text::Value;
        return true;
    }
    case od::json_type::null: {
        bool isNull = false;
        if (value.is_null().get(isNull) || !isNull)
            return false;
        out.state = Text::Null;
        return true;
    }
    case od::json_type::array:
    case od::json_type::object: {
        std::string_view raw;
        if (type == od::json_type::array) {
            od::array array;
            if (value.get_array().get(array) || array.raw_json().get(raw))
                return false;
        } else {
            od::object object;
            if (value.get_object().get(object) || object.raw_json().get(raw))
                return false;
        }
        raw = trimJsonSpace(raw);
        out.scratch.resize(raw.size());
        size_t length = 0;
        if (simdjson::minify(raw.data(), raw.size(), out.scratch.data(), length))
            return false;
        out.scratch.resize(length);
        out.text = out.scratch;
        out.state = Text::Value;
        return true;
    }
    }
    return false;
}

/// The key of a member without unescaping when it has no escapes (the usual case).
bool memberKey(od::field &field, std::string_view &key)
{
    const char *raw = field.key().raw();
    size_t n = 0;
    while (raw[n] != '"' && raw[n] != '\\')
        ++n;
    if (raw[n] == '"') {
        key = std::string_view(raw, n);
        return true;
    }
    return !field.unescaped_key().get(key);
}

// ---- trimming ----

/// Decodes the code point starting at `p` (valid UTF-8 assumed); returns its byte length.
int decodeAt(const unsigned char *p, const unsigned char *end, char32_t &cp)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (end - p < length) {
        cp = 0xFFFD;
        return 1;
    }
    cp = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (int i = 1; i < length; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    return length;
}

bool isSpace(char32_t cp)
{
    return QChar::isSpace(cp);
}

/// Trims white space as QString::trimmed does, on UTF-8 bytes.
std::string_view trimmed(std::string_view v)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(v.data());
    const auto *end = begin + v.size();
    while (begin < end) {
        char32_t cp;
        const int length = decodeAt(begin, end, cp);
        if (!isSpace(cp))
            break;
        begin += length;
    }
    while (end > begin) {
        const unsigned char *start = end - 1;
        while (start > begin && (*start & 0xC0) == 0x80)
            --start;
        char32_t cp;
        decodeAt(start, end, cp);
        if (!isSpace(cp))
            break;
        end = start;
    }
    return std::string_view(reinterpret_cast<const char *>(begin), size_t(end - begin));
}

/// A whole number from a text form (surrounding white space allowed, optional sign); 0 when it is not one.
qint64 wholeNumber(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
        return 0;
    return value;
}

std::string_view orEmpty(const Text &t)
{
    return t.hasValue() ? t.text : std::string_view();
}

/// Ids: the plain string form, where absent or null read "null".
std::string_view idText(const Text &t)
{
    return t.hasValue() ? t.text : std::string_view("null");
}

[[noreturn]] void invalidJson(const char *what)
{
    throw RequestError(RequestError::Kind::InvalidJson, u"invalid JSON in the %1"_s.arg(QLatin1StringView(what)));
}

[[noreturn]] void invalidData(const QString &message)
{
    throw RequestError(RequestError::Kind::InvalidData, message);
}

// ---- network answers ----

struct ItemFields
{
    Text streamId, seriesId, name, streamIcon, cover, extension, categoryId, added, lastModified, rating;

    void clear()
    {
        for (Text *t : {&streamId, &seriesId, &name, &streamIcon, &cover, &extension, &categoryId, &added,
                        &lastModified, &rating})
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
            break;
        }
        return nullptr;
    }
};

void readItems(od::document &doc, const simdjson::padded_string_view &whole, CatalogKind kind, CatalogBuilder &builder)
{
    od::json_type type;
    if (doc.type().get(type))
        invalidJson("items answer");
    if (type != od::json_type::array) {
        // Not a list: no items, but the answer must still be JSON.
        if (!isValidJson(whole))
            invalidJson("items answer");
        return;
    }
    od::array array;
    if (doc.get_array().get(array))
        invalidJson("items answer");

    ItemFields f;
    const bool series = kind == CatalogKind::series;
    for (auto element : array) {
        od::value value;
        if (element.get(value))
            invalidJson("items answer");
        od::object object;
        if (value.get_object().get(object)) {
            od::json_type elementType;
            if (value.type().get(elementType))
                invalidJson("items answer");
            invalidData(u"an item of the list is not an object"_s);
        }
        f.clear();
        for (auto member : object) {
            od::field field;
            if (std::move(member).get(field))
                invalidJson("items answer");
            std::string_view key;
            if (!memberKey(field, key))
                invalidJson("items answer");
            Text *target = f.forKey(key);
            if (!target)
                continue; // skipped by the reader
            if (!readText(field.value(), *target))
                invalidJson("items answer");
        }

        const std::string_view id = idText(series ? f.seriesId : f.streamId);
        const std::string_view name = trimmed(orEmpty(f.name));

        const Text &iconSource = f.streamIcon.hasValue() ? f.streamIcon : f.cover;
        std::optional<std::string_view> icon;
        if (iconSource.hasValue() && iconSource.text.substr(0, 4) == "http")
            icon = iconSource.text;

        std::optional<std::string_view> extension;
        if (f.extension.hasValue()) {
            if (!f.extension.isString)
                invalidData(u"a container_extension is not a text"_s);
            extension = f.extension.text;
        }

        const Text &addedSource = f.added.hasValue() ? f.added : f.lastModified;
        const qint64 added = addedSource.hasValue() ? wholeNumber(addedSource.text) : 0;

        std::optional<std::string_view> rating;
        const std::string_view ratingText = trimmed(orEmpty(f.rating));
        if (!ratingText.empty() && ratingText != "0")
            rating = ratingText;

        builder.addItem(kind, id, name, icon, extension, orEmpty(f.categoryId), added, rating);
    }
    if (!atEnd(doc))
        invalidJson("items answer");
}

void readCategories(od::document &doc, const simdjson::padded_string_view &whole, CatalogBuilder &builder)
{
    od::json_type type;
    if (doc.type().get(type))
        invalidJson("categories answer");
    if (type != od::json_type::array) {
        if (!isValidJson(whole))
            invalidJson("categories answer");
        return;
    }
    od::array array;
    if (doc.get_array().get(array))
        invalidJson("categories answer");
    Text id, name;
    for (auto element : array) {
        od::object object;
        if (element.get_object().get(object)) {
            od::value value;
            od::json_type elementType;
            if (element.get(value) || value.type().get(elementType))
                invalidJson("categories answer");
            invalidData(u"a category of the list is not an object"_s);
        }
        id.state = name.state = Text::Absent;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || !memberKey(field, key))
                invalidJson("categories answer");
            Text *target = key == "category_id" ? &id : key == "category_name" ? &name : nullptr;
            if (target && !readText(field.value(), *target))
                invalidJson("categories answer");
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
}

void checkSize(const QByteArray &bytes)
{
    if (bytes.size() > CatalogBuilder::maxInputBytes)
        invalidData(u"the answer is too large (%1 bytes)"_s.arg(bytes.size()));
}

// ---- cache file ----

/// Reads a member that must be an integer (the cache file writes nothing else there).
bool readInteger(od::value value, qint64 &out)
{
    int64_t number = 0;
    od::json_type type;
    if (value.type().get(type) || type != od::json_type::number)
        return false;
    od::number_type numberType;
    if (value.get_number_type().get(numberType) || numberType != od::number_type::signed_integer)
        return false;
    if (value.get_int64().get(number))
        return false;
    out = number;
    return true;
}

/// "c", "e", "r": a text, when present.
bool readOptionalString(od::value value, std::optional<std::string_view> &out)
{
    std::string_view text;
    if (value.get_string().get(text))
        return false;
    out = text;
    return true;
}

bool readCacheCategories(od::array array, CatalogBuilder &builder)
{
    Text id, name;
    for (auto element : array) {
        od::object object;
        if (element.get_object().get(object))
            return false;
        id.state = name.state = Text::Absent;
        qint64 total = 0;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || !memberKey(field, key))
                return false;
            if (key == "id") {
                if (!readText(field.value(), id))
                    return false;
            } else if (key == "nome") {
                if (!readText(field.value(), name))
                    return false;
            } else if (key == "total") {
                if (!readInteger(field.value(), total))
                    return false;
            }
        }
        builder.addCategory(Category{QString::fromUtf8(orEmpty(id).data(), qsizetype(orEmpty(id).size())),
                                     QString::fromUtf8(orEmpty(name).data(), qsizetype(orEmpty(name).size())),
                                     total});
    }
    return true;
}

bool readCacheItems(od::array array, CatalogBuilder &builder)
{
    Text id, name, category;
    for (auto element : array) {
        od::object object;
        if (element.get_object().get(object))
            return false;
        id.state = name.state = category.state = Text::Absent;
        std::optional<std::string_view> icon, extension, rating;
        std::optional<CatalogKind> kind;
        qint64 added = 0;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || !memberKey(field, key))
                return false;
            if (key.size() != 1)
                continue;
            switch (key.front()) {
            case 'i':
                if (!readText(field.value(), id))
                    return false;
                break;
            case 'n':
                if (!readText(field.value(), name))
                    return false;
                break;
            case 't': {
                qint64 index = 0;
                if (!readInteger(field.value(), index))
                    return false;
                kind = catalogKindFromIndex(index);
                if (!kind)
                    return false;
                break;
            }
            case 'c':
                if (!readOptionalString(field.value(), icon))
                    return false;
                break;
            case 'e':
                if (!readOptionalString(field.value(), extension))
                    return false;
                break;
            case 'r':
                if (!readOptionalString(field.value(), rating))
                    return false;
                break;
            case 'g':
                if (!readText(field.value(), category))
                    return false;
                break;
            case 'a':
                if (!readInteger(field.value(), added))
                    return false;
                break;
            default:
                break;
            }
        }
        if (!kind)
            return false;
        builder.addItem(*kind, orEmpty(id), orEmpty(name), icon, extension, orEmpty(category), added, rating);
    }
    return true;
}

// ---- writing ----

void appendString(std::string &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    size_t plainStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + plainStart, i - plainStart);
        plainStart = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.data() + plainStart, text.size() - plainStart);
    out += '"';
}

void appendString(std::string &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::string_view view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

void appendInteger(std::string &out, qint64 value)
{
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, written.ptr);
}

} // namespace

namespace CatalogJson {

Catalog parseAnswers(CatalogKind kind, QByteArray categoriesUtf8, QByteArray itemsUtf8, qint64 loadedAtMs)
{
    checkSize(categoriesUtf8);
    checkSize(itemsUtf8);
    CatalogBuilder builder(kind);
    // Item texts are slices of the answer: its size bounds the text block, and an item takes
    // roughly 300 bytes of answer.
    builder.reserve(size_t(itemsUtf8.size() / 300 + 16), size_t(itemsUtf8.size() / 3));

    od::parser parser;
    {
        const auto input = padded(itemsUtf8);
        od::document doc;
        if (parser.iterate(input).get(doc))
            invalidJson("items answer");
        readItems(doc, input, kind, builder);
    }
    if (kind != CatalogKind::canais)
        builder.sortNewestFirst();
    {
        const auto input = padded(categoriesUtf8);
        od::document doc;
        if (parser.iterate(input).get(doc))
            invalidJson("categories answer");
        readCategories(doc, input, builder);
    }
    return builder.build(loadedAtMs);
}

std::optional<Catalog> parseCacheFile(CatalogKind kind, QByteArray text)
{
    if (text.size() > CatalogBuilder::maxInputBytes)
        return std::nullopt;
    CatalogBuilder builder(kind);
    builder.reserve(size_t(text.size() / 120 + 16), size_t(text.size() / 2));
    od::parser parser;
    od::document doc;
    if (parser.iterate(padded(text)).get(doc))
        return std::nullopt;
    od::object root;
    if (doc.get_object().get(root))
        return std::nullopt;
    std::optional<qint64> loadedAt;
    bool haveCategories = false, haveItems = false;
    for (auto member : root) {
        od::field field;
        std::string_view key;
        if (std::move(member).get(field) || !memberKey(field, key))
            return std::nullopt;
        if (key == "quando") {
            qint64 value = 0;
            if (!readInteger(field.value(), value))
                return std::nullopt;
            loadedAt = value;
        } else if (key == "categorias") {
            od::array array;
            if (field.value().get_array().get(array) || !readCacheCategories(array, builder))
                return std::nullopt;
            haveCategories = true;
        } else if (key == "itens") {
            od::array array;
            if (field.value().get_array().get(array) || !readCacheItems(array, builder))
                return std::nullopt;
            haveItems = true;
        }
    }
    if (!atEnd(doc) || !loadedAt || !haveCategories || !haveItems)
        return std::nullopt;
    return builder.build(*loadedAt);
}

QByteArray toCacheText(const Catalog &catalog)
{
    std::string out;
    // Slightly more than the item texts plus the member names.
    out.reserve(size_t(catalog.size()) * 200 + 1024);
    out += "{\"quando\":";
    appendInteger(out, catalog.loadedAtMs());
    out += ",\"categorias\":[";
    bool first = true;
    for (const Category &category : catalog.categories()) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"id\":";
        appendString(out, category.id);
        out += ",\"nome\":";
        appendString(out, category.name);
        out += ",\"total\":";
        appendInteger(out, category.total);
        out += '}';
    }
    out += "],\"itens\":[";
    for (qsizetype row = 0; row < catalog.size(); ++row) {
        if (row > 0)
            out += ',';
        out += "{\"i\":";
        appendString(out, view(catalog.idUtf8(row)));
        out += ",\"n\":";
        appendString(out, view(catalog.nameUtf8(row)));
        out += ",\"t\":";
        appendInteger(out, catalogKindIndex(catalog.kindOf(row)));
        if (const auto icon = catalog.iconUtf8(row)) {
            out += ",\"c\":";
            appendString(out, view(*icon));
        }
        if (const auto extension = catalog.extensionUtf8(row)) {
            out += ",\"e\":";
            appendString(out, view(*extension));
        }
        out += ",\"g\":";
        appendString(out, view(catalog.categoryIdUtf8(row)));
        out += ",\"a\":";
        appendInteger(out, catalog.added(row));
        if (const auto rating = catalog.ratingUtf8(row)) {
            out += ",\"r\":";
            appendString(out, view(*rating));
        }
        out += '}';
    }
    out += "]}";
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace CatalogJson

namespace HttpFetch {

QByteArray repairUtf8(QByteArray bytes)
{
    if (simdjson::validate_utf8(bytes.constData(), size_t(bytes.size())))
        return bytes;
    return QString::fromUtf8(bytes).toUtf8();
}

} // namespace HttpFetch
