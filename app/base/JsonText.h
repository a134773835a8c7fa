#pragma once

#include <nlohmann/json.hpp>

#include <QString>

/// Lenient reading of JSON values that outside servers send.
namespace JsonText {

/// The usual text form of a value: a string as it is, numbers and booleans as written in JSON,
/// absent (nullptr) or null as the empty text; arrays and objects in compact JSON.
QString textOf(const nlohmann::ordered_json *value);

/// textOf of the member `key` of `object` (empty when `object` is not an object or lacks the key).
QString memberText(const nlohmann::ordered_json &object, const char *key);

/// The member, or nullptr when absent or when `object` is not an object.
const nlohmann::ordered_json *member(const nlohmann::ordered_json &object, const char *key);

/// True when the member is present and not null.
bool hasValue(const nlohmann::ordered_json &object, const char *key);

/// Arrays and objects nested deeper than this make a text malformed. nlohmann's dump(), copies and
/// comparisons recurse once per level, so outside JSON stays well inside any thread's stack.
inline constexpr int maxDepth = 256;

/// True when no array or object in the text is nested deeper than `maxDepth` (strings are skipped;
/// the text need not be valid JSON).
bool nestingWithinLimit(const char *begin, const char *end);

/// Parses without exceptions; a discarded value (is_discarded()) when `bytes` is not valid JSON or
/// nests deeper than maxDepth.
nlohmann::ordered_json parse(const QByteArray &bytes);
nlohmann::ordered_json parse(const char *begin, const char *end);

/// Compact UTF-8 JSON (invalid UTF-8 in strings replaced, never thrown).
QByteArray compact(const nlohmann::ordered_json &value);

} // namespace JsonText
