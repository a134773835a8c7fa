// The only translation unit that includes simdjson (it compiles slowly): catalog answers, catalog
// cache files and UTF-8 repair of large bodies.

#include "catalog/CatalogJson.h"

#include "base/RequestError.h"

#include <QChar>
#include <QDebug>
#include <QFile>
#include <QString>

#include <simdjson.h>

#include <charconv>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;
namespace od = simdjson::ondemand;

namespace {

// ---- input ----

/// A copy with the padding simdjson reads past the end (for small or rarely read inputs).
simdjson::padded_string paddedCopy(const char *data, size_t size)
{
    return simdjson::padded_string(data, size);
}

/// True when nothing but white space follows what the reader consumed.
bool atEnd(od::document &doc)
{
    return doc.current_location().error() != simdjson::SUCCESS;
}

/// Full validation, for answers that are not lists (rare: error objects and the like).
bool isValidJson(const char *data, size_t size)
{
    const simdjson::padded_string input = paddedCopy(data, size);
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    return !parser.parse(input).get(element);
}

// ---- text forms ----

/// How deep containers may nest, counted from the document's root (simdjson's own parser stops at the
/// same depth). The member walk recurses once per level, so a deeper value would cost stack for
/// every level; such input is refused as malformed instead.
constexpr int maxNesting = int(simdjson::DEFAULT_MAX_DEPTH);

/// The outcome of reading one value.
enum class Check : quint8 {
    Valid,
    Invalid, ///< not JSON: fails the whole answer or file
    TooDeep, ///< containers nested deeper than maxNesting
};

/// Whether the containers of `raw` (one JSON value, already checked by the reader) nest at most
/// `limit` levels deep.
bool nestsWithin(std::string_view raw, int limit)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}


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

/// Whether `t` is a JSON number (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?); `integer` tells
/// whether it has neither fraction nor exponent.
bool isJsonNumber(std::string_view t, bool &integer)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > start;
    };
    if (i < t.size() && t[i] == '-')
        ++i;
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    integer = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        integer = false;
        if (!digits())
            return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        integer = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == t.size();
}

/// Numbers keep their written form when they are integers (or beyond double range); others take the
/// shortest form that reads back to the same double, with ".0" for integral values (the usual JSON
/// writer's form).
bool numberText(std::string_view token, Text &out)
{
    bool integer = false;
    if (!isJsonNumber(token, integer))
        return false;
    double value = 0;
    const auto parsed = integer ? std::from_chars_result{}
                                : std::from_chars(token.data(), token.data() + token.size(), value);
    if (integer || parsed.ec != std::errc() || !std::isfinite(value)) {
        out.text = token;
        return true;
    }
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.scratch.assign(buffer, written.ptr);
    if (out.scratch.find_first_of(".eE") == std::string::npos)
        out.scratch += ".0";
    out.text = out.scratch;
    return true;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool hex4(const char *p, char32_t &value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = (value << 4) | char32_t(digit);
    }
    return true;
}

/// A string's text from its raw bytes (just after the opening quote). Strings without escapes, by
/// far the most common, are used in place; others are unescaped into `out.scratch`, where a lone
/// surrogate escape becomes U+FFFD. The input is valid UTF-8 and its strings are closed (the
/// structural pass checked both), so the scan always meets the closing quote.
bool rawString(const char *start, Text &out)
{
    const char *p = start;
    while (*p != '"' && *p != '\\')
        ++p;
    if (*p == '"') {
        out.text = std::string_view(start, size_t(p - start));
        return true;
    }
    out.scratch.assign(start, size_t(p - start));
    while (*p != '"') {
        if (*p != '\\') {
            out.scratch += *p++;
            continue;
        }
        const char escape = p[1];
        p += 2;
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            out.scratch += escape;
            break;
        case 'b':
            out.scratch += '\b';
            break;
        case 'f':
            out.scratch += '\f';
            break;
        case 'n':
            out.scratch += '\n';
            break;
        case 'r':
            out.scratch += '\r';
            break;
        case 't':
            out.scratch += '\t';
            break;
        case 'u': {
            char32_t unit;
            if (!hex4(p, unit))
                return false;
            p += 4;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                char32_t low;
                if (p[0] == '\\' && p[1] == 'u' && hex4(p + 2, low) && low >= 0xDC00 && low <= 0xDFFF) {
                    p += 6;
                    appendUtf8(out.scratch, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                } else {
                    appendUtf8(out.scratch, 0xFFFD);
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                appendUtf8(out.scratch, 0xFFFD);
            } else {
                appendUtf8(out.scratch, unit);
            }
            break;
        }
        default:
            return false;
        }
    }
    out.text = out.scratch;
    return true;
}

/// Reads `value`, which sits `depth` containers deep, into `out` as its text form.
Check readText(od::value value, Text &out, int depth)
{
    od::json_type type;
    if (value.type().get(type))
        return Check::Invalid;
    out.isString = false;
    switch (type) {
    case od::json_type::string: {
        od::raw_json_string raw;
        if (value.get_raw_json_string().get(raw))
            return Check::Invalid;
        out.isString = true;
        out.state = Text::Value;
        return rawString(raw.raw(), out) ? Check::Valid : Check::Invalid;
    }
    case od::json_type::number: {
        const std::string_view token = value.raw_json_token();
        out.state = Text::Value;
        return numberText(trimJsonSpace(token), out) ? Check::Valid : Check::Invalid;
    }
    case od::json_type::boolean: {
        bool flag = false;
        if (value.get_bool().get(flag))
            return Check::Invalid;
        out.text = flag ? std::string_view("true") : std::string_view("false");
        out.state = Text::Value;
        return Check::Valid;
    }
    case od::json_type::null: {
        bool isNull = false;
        if (value.is_null().get(isNull) || !isNull)
            return Check::Invalid;
        out.state = Text::Null;
        return Check::Valid;
    }
    case od::json_type::array:
    case od::json_type::object: {
        std::string_view raw;
        if (type == od::json_type::array) {
            od::array array;
            if (value.get_array().get(array) || array.raw_json().get(raw))
                return Check::Invalid;
        } else {
            od::object object;
            if (value.get_object().get(object) || object.raw_json().get(raw))
                return Check::Invalid;
        }
        raw = trimJsonSpace(raw);
        if (!nestsWithin(raw, maxNesting - depth + 1))
            return Check::TooDeep;
        out.scratch.resize(raw.size());
        size_t length = 0;
        if (simdjson::minify(raw.data(), raw.size(), out.scratch.data(), length))
            return Check::Invalid;
        out.scratch.resize(length);
        out.text = out.scratch;
        out.state = Text::Value;
        return Check::Valid;
    }
    }
    return Check::Invalid;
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

/// Checks a value the reader does not use, so that a malformed answer fails wherever the fault is.
/// `depth` is the number of containers the value sits in, itself included when it is one.
Check validateSkipped(od::value value, int depth)
{
    od::json_type type;
    if (value.type().get(type))
        return Check::Invalid;
    const auto valid = [](bool ok) { return ok ? Check::Valid : Check::Invalid; };
    switch (type) {
    case od::json_type::string: {
        od::raw_json_string raw;
        if (value.get_raw_json_string().get(raw))
            return Check::Invalid;
        Text scratch;
        return valid(rawString(raw.raw(), scratch));
    }
    case od::json_type::number: {
        bool integer = false;
        return valid(isJsonNumber(trimJsonSpace(value.raw_json_token()), integer));
    }
    case od::json_type::boolean: {
        bool flag = false;
        return valid(!value.get_bool().get(flag));
    }
    case od::json_type::null: {
        bool isNull = false;
        return valid(!value.is_null().get(isNull) && isNull);
    }
    case od::json_type::array: {
        if (depth > maxNesting)
            return Check::TooDeep;
        od::array array;
        if (value.get_array().get(array))
            return Check::Invalid;
        for (auto element : array) {
            od::value inner;
            if (element.get(inner))
                return Check::Invalid;
            if (const Check check = validateSkipped(std::move(inner), depth + 1); check != Check::Valid)
                return check;
        }
        return Check::Valid;
    }
    case od::json_type::object: {
        if (depth > maxNesting)
            return Check::TooDeep;
        od::object object;
        if (value.get_object().get(object))
            return Check::Invalid;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || !memberKey(field, key))
                return Check::Invalid;
            if (const Check check = validateSkipped(field.value(), depth + 1); check != Check::Valid)
                return check;
        }
        return Check::Valid;
    }
    }
    return Check::Invalid;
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

        m_builder.addItem(m_kind, id, name, icon, extension, orEmpty(f.categoryId), added, rating);
        return true;
    }

private:
    CatalogKind m_kind;
    bool m_series;
    CatalogBuilder &m_builder;
    ItemFields m_fields;
    int m_skipped = 0;
};

/// Size of the pieces a long list is read in: one parser's buffers are reused for every piece and
/// stay in cache, instead of indexing tens of megabytes of fresh memory at once.
constexpr size_t pieceBytes = size_t(2) << 20;

/// Walks the elements of the JSON list that spans exactly [begin, end) of `data` (from "[" to "]"),
/// calling `element` for each. The list is read in pieces split between two elements ("},{"): the
/// comma is replaced by "]" to close one piece and by "[" to open the next, then restored. A split
/// that fell inside a string or a nested value leaves its piece unbalanced, so it fails like any
/// malformed input. False when the input is malformed (or a split went wrong): the caller then reads
/// the whole input in one go, which decides. `allocationEnd` bounds the readable bytes (padding).
template<typename Element>
bool walkListInPieces(od::parser &parser, char *data, size_t begin, size_t end, size_t allocationEnd,
                      Element &element)
{
    std::vector<size_t> commas;
    struct Restore
    {
        char *data;
        std::vector<size_t> &commas;
        ~Restore()
        {
            for (const size_t comma : commas)
                data[comma] = ',';
        }
    } restore{data, commas};

    size_t pieceStart = begin;
    while (true) {
        size_t pieceEnd = end;
        size_t comma = 0;
        if (end - pieceStart > pieceBytes + pieceBytes / 2) {
            const std::string_view rest(data + pieceStart + pieceBytes, end - pieceStart - pieceBytes);
            const size_t found = rest.find("},{");
            if (found != std::string_view::npos && found + 1 < rest.size() - 1) {
                comma = pieceStart + pieceBytes + found + 1;
                commas.push_back(comma);
                data[comma] = ']';
                pieceEnd = comma + 1;
            }
        }
        // The last piece may end too close to the end of the allocation for the reader's look-ahead:
        // that one is read from a padded copy.
        const size_t length = pieceEnd - pieceStart;
        const char *piece = data + pieceStart;
        simdjson::padded_string tail;
        if (allocationEnd - pieceStart < length + simdjson::SIMDJSON_PADDING) {
            tail = paddedCopy(piece, length);
            piece = tail.data();
        }
        od::document doc;
        od::array array;
        if (parser.iterate(piece, length, length + simdjson::SIMDJSON_PADDING).get(doc) || doc.get_array().get(array))
            return false;
        for (auto item : array) {
            od::value value;
            if (item.get(value) || !element(std::move(value)))
                return false;
        }
        if (!atEnd(doc))
            return false;
        if (pieceEnd == end)
            return true;
        data[comma] = '[';
        pieceStart = comma;
    }
}

/// The first and one-past-last non-space bytes of the input.
std::pair<size_t, size_t> trimmedBounds(const char *data, size_t size)
{
    size_t begin = 0, end = size;
    while (begin < end && isJsonSpace(data[begin]))
        ++begin;
    while (end > begin && isJsonSpace(data[end - 1]))
        --end;
    return {begin, end};
}

/// Reads a whole list (fallback and small inputs) with `element` for each element.
template<typename Element>
bool walkWholeList(od::parser &parser, const char *data, size_t size, Element &element)
{
    const simdjson::padded_string input = paddedCopy(data, size);
    od::document doc;
    od::array array;
    if (parser.iterate(input).get(doc) || doc.get_array().get(array))
        return false;
    for (auto item : array) {
        od::value value;
        if (item.get(value) || !element(std::move(value)))
            return false;
    }
    return atEnd(doc);
}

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

// ---- cache file ----

/// Depth of a member value of a category or item record (root, list, record, value).
constexpr int cacheMemberDepth = 4;

/// Reads a member that must be an integer (the cache file writes nothing else there).
bool readInteger(od::value value, qint64 &out)
{
    // get_int64 refuses texts, fractions and exponents, and numbers beyond 64 bits.
    int64_t number = 0;
    if (value.get_int64().get(number))
        return false;
    out = number;
    return true;
}

/// "c", "e", "r": a text, when present.
bool readOptionalString(od::value value, Text &out)
{
    od::raw_json_string raw;
    if (value.get_raw_json_string().get(raw))
        return false;
    out.state = Text::Value;
    out.isString = true;
    return rawString(raw.raw(), out);
}

std::optional<std::string_view> optionalView(const Text &t)
{
    return t.hasValue() ? std::optional(t.text) : std::nullopt;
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
                if (readText(field.value(), id, cacheMemberDepth) != Check::Valid)
                    return false;
            } else if (key == "nome") {
                if (readText(field.value(), name, cacheMemberDepth) != Check::Valid)
                    return false;
            } else if (key == "total") {
                if (!readInteger(field.value(), total))
                    return false;
            } else if (validateSkipped(field.value(), cacheMemberDepth) != Check::Valid) {
                return false;
            }
        }
        builder.addCategory(Category{QString::fromUtf8(orEmpty(id).data(), qsizetype(orEmpty(id).size())),
                                     QString::fromUtf8(orEmpty(name).data(), qsizetype(orEmpty(name).size())),
                                     total});
    }
    return true;
}

/// Reads one compact item record of a cache file; false on any deviation.
class CacheItemReader
{
public:
    explicit CacheItemReader(CatalogBuilder &builder)
        : m_builder(builder)
    {
    }

    bool operator()(od::value value)
    {
        od::object object;
        if (value.get_object().get(object))
            return false;
        for (Text *t : {&m_id, &m_name, &m_category, &m_icon, &m_extension, &m_rating})
            t->state = Text::Absent;
        std::optional<CatalogKind> kind;
        qint64 added = 0;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || !memberKey(field, key))
                return false;
            if (key.size() != 1) {
                if (validateSkipped(field.value(), cacheMemberDepth) != Check::Valid)
                    return false;
                continue;
            }
            bool ok = true;
            switch (key.front()) {
            case 'i':
                ok = readText(field.value(), m_id, cacheMemberDepth) == Check::Valid;
                break;
            case 'n':
                ok = readText(field.value(), m_name, cacheMemberDepth) == Check::Valid;
                break;
            case 't': {
                qint64 index = 0;
                ok = readInteger(field.value(), index);
                kind = catalogKindFromIndex(index);
                ok = ok && kind.has_value();
                break;
            }
            case 'c':
                ok = readOptionalString(field.value(), m_icon);
                break;
            case 'e':
                ok = readOptionalString(field.value(), m_extension);
                break;
            case 'r':
                ok = readOptionalString(field.value(), m_rating);
                break;
            case 'g':
                ok = readText(field.value(), m_category, cacheMemberDepth) == Check::Valid;
                break;
            case 'a':
                ok = readInteger(field.value(), added);
                break;
            default:
                ok = validateSkipped(field.value(), cacheMemberDepth) == Check::Valid;
                break;
            }
            if (!ok)
                return false;
        }
        if (!kind)
            return false;
        m_builder.addItem(*kind, orEmpty(m_id), orEmpty(m_name), optionalView(m_icon), optionalView(m_extension),
                          orEmpty(m_category), added, optionalView(m_rating));
        return true;
    }

private:
    CatalogBuilder &m_builder;
    Text m_id, m_name, m_category, m_icon, m_extension, m_rating;
};

/// Reads the members of a cache file's root object. With `itemsLast`, "itens" must be the last
/// member (the header check of the fast path).
bool readCacheRoot(od::parser &parser, const simdjson::padded_string &input, CatalogBuilder &builder,
                   std::optional<qint64> &loadedAt, bool itemsLast)
{
    od::document doc;
    od::object root;
    if (parser.iterate(input).get(doc) || doc.get_object().get(root))
        return false;
    bool haveCategories = false, haveItems = false;
    for (auto member : root) {
        od::field field;
        std::string_view key;
        if (std::move(member).get(field) || !memberKey(field, key))
            return false;
        if (itemsLast && haveItems)
            return false;
        if (key == "quando") {
            qint64 value = 0;
            if (!readInteger(field.value(), value))
                return false;
            loadedAt = value;
        } else if (key == "categorias") {
            od::array array;
            if (field.value().get_array().get(array) || !readCacheCategories(array, builder))
                return false;
            haveCategories = true;
        } else if (key == "itens") {
            od::array array;
            if (field.value().get_array().get(array))
                return false;
            CacheItemReader reader(builder);
            for (auto item : array) {
                od::value value;
                if (item.get(value) || !reader(std::move(value)))
                    return false;
            }
            haveItems = true;
        } else if (validateSkipped(field.value(), 2) != Check::Valid) {
            return false;
        }
    }
    return atEnd(doc) && loadedAt && haveCategories && haveItems;
}

// ---- writing ----

void appendString(QByteArray &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    size_t plainStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + plainStart, qsizetype(i - plainStart));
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
    out.append(text.data() + plainStart, qsizetype(text.size() - plainStart));
    out += '"';
}

void appendString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::string_view view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

void appendInteger(QByteArray &out, qint64 value)
{
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, qsizetype(written.ptr - buffer));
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
        qWarning().noquote() << u"[catalogo] %1: %2 malformed item(s) skipped"_s.arg(catalogKindName(kind)).arg(skippedItems);
    if (skippedCategories > 0)
        qWarning().noquote()
            << u"[catalogo] %1: %2 malformed category(ies) skipped"_s.arg(catalogKindName(kind)).arg(skippedCategories);
    return builder.build(loadedAtMs);
}

namespace {

/// `data` is writable (the list reader marks piece boundaries in place and restores them).
std::optional<Catalog> parseCacheBytes(CatalogKind kind, char *data, size_t size)
{
    if (size > size_t(CatalogBuilder::maxInputBytes))
        return std::nullopt;
    od::parser parser;

    // The file is written as {"quando":…,"categorias":[…],"itens":[…]}: the header (everything up to
    // the item list) is read on its own, with an empty list in place of the items, which also proves
    // that the "itens" found is the root's last member; the long list is then read in pieces.
    const auto [begin, end] = trimmedBounds(data, size);
    const std::string_view whole(data, end);
    const size_t itemsKey = whole.find("\"itens\":[");
    if (itemsKey != std::string_view::npos && end - begin >= 2 && data[end - 1] == '}' && data[end - 2] == ']') {
        CatalogBuilder builder(kind);
        builder.reserve(size / 100 + 16, size);
        std::optional<qint64> loadedAt;
        std::string header(data + begin, itemsKey - begin);
        header += "\"itens\":[]}";
        const size_t listBegin = itemsKey + 8;
        if (readCacheRoot(parser, paddedCopy(header.data(), header.size()), builder, loadedAt, true)) {
            CacheItemReader reader(builder);
            if (walkListInPieces(parser, data, listBegin, end - 1, size, reader))
                return builder.build(*loadedAt);
        }
    }

    CatalogBuilder builder(kind);
    std::optional<qint64> loadedAt;
    if (!readCacheRoot(parser, paddedCopy(data, size), builder, loadedAt, false))
        return std::nullopt;
    return builder.build(*loadedAt);
}

} // namespace

std::optional<Catalog> parseCacheFile(CatalogKind kind, QByteArray text)
{
    return parseCacheBytes(kind, text.data(), size_t(text.size()));
}

std::optional<Catalog> readCacheFile(CatalogKind kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return std::nullopt;
    }
    const size_t size = size_t(info.st_size);
    // A private writable mapping: the few bytes the reader changes never reach the file. Mapping the
    // page cache spares copying tens of megabytes into fresh memory.
    void *mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return std::nullopt;
    std::optional<Catalog> catalog;
    try {
        catalog = parseCacheBytes(kind, static_cast<char *>(mapped), size);
    } catch (...) {
        catalog.reset();
    }
    munmap(mapped, size);
    return catalog;
}

QByteArray toCacheText(const Catalog &catalog)
{
    // Written straight into the answer: at 250,000 items a second copy would cost some 50 MB.
    QByteArray out;
    // Slightly more than the item texts plus the member names.
    out.reserve(qsizetype(catalog.size()) * 200 + 1024);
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
    return out;
}

QByteArray repairUtf8(QByteArray bytes)
{
    if (simdjson::validate_utf8(bytes.constData(), size_t(bytes.size())))
        return bytes;
    return QString::fromUtf8(bytes).toUtf8();
}

} // namespace CatalogJson
