/*
 * Reads loosely typed JSON: lookups turn a missing key, a null or a non-object into empty results,
 * and parsing reports a fault as a discarded value. Both parse overloads pass through the nesting
 * check before a DOM is built, and text goes back out through the same replacing dump.
 */
#include "base/JsonText.h"

#include <QByteArray>

namespace JsonText {

using json = nlohmann::ordered_json;

QString textOf(const json *value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string &>());
    // Invalid UTF-8 becomes the replacement character; the default strict handler would throw.
    return QString::fromStdString(value->dump(-1, ' ', false, json::error_handler_t::replace));
}

const json *member(const json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString memberText(const json &object, const char *key)
{
    return textOf(member(object, key));
}

bool hasValue(const json &object, const char *key)
{
    const json *value = member(object, key);
    return value && !value->is_null();
}

bool nestingWithinLimit(const char *begin, const char *end)
{
    int depth = 0;
    bool inString = false;
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        if (inString) {
            // Skips the escaped character as well, so the quote in \" does not end the string and
            // brackets after it stay uncounted.
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 256, the 257th open level ends the scan.
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

json parse(const char *begin, const char *end)
{
    if (!nestingWithinLimit(begin, end))
        return json(json::value_t::discarded);
    return json::parse(begin, end, nullptr, /*allow_exceptions=*/false);
}

json parse(const QByteArray &bytes)
{
    return parse(bytes.constBegin(), bytes.constEnd());
}

QByteArray compact(const json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace JsonText
