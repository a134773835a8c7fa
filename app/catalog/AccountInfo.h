#pragma once

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>

/// The account status that a provider server reports in "user_info" of the player API answer
/// without action.
struct AccountInfo
{
    std::optional<QString> status; ///< "status" as sent (none when absent)
    std::optional<QDateTime> expiry; ///< "exp_date" in seconds; none when absent, not a number or 0
    QString maxConnections;        ///< text form of "max_connections"; empty when absent
    bool isTrial = false;          ///< text form of "is_trial" is "1"

    /// Reads the answer; an answer without an object "user_info" gives the empty AccountInfo.
    /// Throws RequestError (InvalidData) when "status" is neither a text nor absent.
    static AccountInfo fromAnswer(const nlohmann::ordered_json &answer);

    /// The expiry is none or not before `now`, and the status is "active" in any letter case.
    bool isActive(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    /// "Vencida", "Teste" or "Ativa".
    QString statusLabel(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    /// "Sem vencimento", or the local date as dd/MM/yyyy.
    QString expiryLabel() const;
};
