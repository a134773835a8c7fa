#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <vector>

/// Lenient reading of a stored JSON list: the elements that were complete before the first fault.
namespace LeadingElements {

/// The complete elements of the top-level JSON array in `utf8`, in order, up to the first syntax error
/// (a truncated or damaged text keeps what came before the damage). Empty when the text does not
/// start with an array.
std::vector<nlohmann::ordered_json> ofArray(const QByteArray &utf8);

} // namespace LeadingElements
