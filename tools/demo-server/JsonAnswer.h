#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

// Building the server's JSON answers.
namespace Demo {

using json = nlohmann::ordered_json;

inline std::string s(const QString &text)
{
    return text.toStdString();
}

/// Compact JSON; text that is not valid UTF-8 is replaced rather than refused.
inline QByteArray dump(const json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace Demo
