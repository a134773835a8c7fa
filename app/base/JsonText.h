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

/// Parses without exceptions; a discarded value (is_discarded()) when `bytes` is not valid JSON.
nlohmann::ordered_json parse(const QByteArray &bytes);

/// Compact UTF-8 JSON (invalid UTF-8 in strings replaced, never thrown).
QByteArray compact(const nlohmann::ordered_json &value);

} // namespace JsonText
