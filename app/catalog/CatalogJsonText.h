#pragma once

// Text forms of JSON values as the catalog readers take them, on the raw UTF-8 of the input: numbers,
// string unescaping, trimming, whole numbers and nesting depth. Inline, since the readers call them
// for every member of hundreds of thousands of items. Internal to the catalog decoder.

#include <QChar>
#include <QtGlobal>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace CatalogJson::detail {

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

inline bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline std::string_view trimJsonSpace(std::string_view v)
{
    while (!v.empty() && isJsonSpace(v.back()))
        v.remove_suffix(1);
    while (!v.empty() && isJsonSpace(v.front()))
        v.remove_prefix(1);
    return v;
}

/// Whether `t` is a JSON number (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?); `integer` tells
/// whether it has neither fraction nor exponent.
inline bool isJsonNumber(std::string_view t, bool &integer)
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
inline bool numberText(std::string_view token, Text &out)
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

inline void appendUtf8(std::string &out, char32_t cp)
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

inline bool hex4(const char *p, char32_t &value)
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
inline bool rawString(const char *start, Text &out)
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

/// Decodes the code point starting at `p` (valid UTF-8 assumed); returns its byte length.
inline int decodeAt(const unsigned char *p, const unsigned char *end, char32_t &cp)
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

inline bool isSpace(char32_t cp)
{
    return QChar::isSpace(cp);
}

/// Trims white space as QString::trimmed does, on UTF-8 bytes.
inline std::string_view trimmed(std::string_view v)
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
inline qint64 wholeNumber(std::string_view text)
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

inline std::string_view orEmpty(const Text &t)
{
    return t.hasValue() ? t.text : std::string_view();
}

/// Ids: the plain string form, where absent or null read "null".
inline std::string_view idText(const Text &t)
{
    return t.hasValue() ? t.text : std::string_view("null");
}

inline std::optional<std::string_view> optionalView(const Text &t)
{
    return t.hasValue() ? std::optional(t.text) : std::nullopt;
}

/// Whether the containers of `raw` (one JSON value, already checked by the reader) nest at most
/// `limit` levels deep.
inline bool nestsWithin(std::string_view raw, int limit)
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

} // namespace CatalogJson::detail
