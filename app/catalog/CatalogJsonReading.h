#pragma once

// The simdjson side of the catalog readers: input padding, member values read as text forms, checks
// of members no reader uses, and walks over long lists. Include it only from the two readers' .cpp
// files: every file that includes simdjson takes seconds longer to compile. Internal to the catalog
// decoder.

#include "catalog/CatalogJsonText.h"

#include <simdjson.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CatalogJson::detail {

namespace od = simdjson::ondemand;

/// How deep containers may nest, counted from the document's root (simdjson's own parser stops at the
/// same depth). The member check recurses once per level, so a deeper value would cost stack for
/// every level; such input is refused as malformed instead.
constexpr int maxNesting = int(simdjson::DEFAULT_MAX_DEPTH);

/// The outcome of reading one value.
enum class Check : quint8 {
    Valid,
    Invalid, ///< not JSON: fails the whole answer or file
    TooDeep, ///< containers nested deeper than maxNesting
};

/// A copy with the padding simdjson reads past the end (for small or rarely read inputs).
inline simdjson::padded_string paddedCopy(const char *data, size_t size)
{
    return simdjson::padded_string(data, size);
}

/// True when nothing but white space follows what the reader consumed.
inline bool atEnd(od::document &doc)
{
    return doc.current_location().error() != simdjson::SUCCESS;
}

/// Full validation, for answers that are not lists (rare: error objects and the like).
inline bool isValidJson(const char *data, size_t size)
{
    const simdjson::padded_string input = paddedCopy(data, size);
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    return !parser.parse(input).get(element);
}

/// Reads `value`, which sits `depth` containers deep, into `out` as its text form.
inline Check readText(od::value value, Text &out, int depth)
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
inline bool memberKey(od::field &field, std::string_view &key)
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
inline Check validateSkipped(od::value value, int depth)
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
inline std::pair<size_t, size_t> trimmedBounds(const char *data, size_t size)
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

} // namespace CatalogJson::detail
