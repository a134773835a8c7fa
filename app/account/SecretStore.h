#pragma once

#include <QCoroTask>
#include <QString>

/// The desktop's secret store (Secret Service, through QtKeychain), keyed by the application id and
/// the account's user name.
namespace SecretStore {

enum class Status {
    Ok,          ///< done; for a read, `value` holds the secret
    NotFound,    ///< the store works but has no secret for this user name
    Unavailable, ///< no usable secret store (QtKeychain reports every such case as a generic error)
};

struct Result
{
    Status status = Status::Unavailable;
    QString value;
};

QCoro::Task<Result> readPassword(const QString &username);
QCoro::Task<Result> writePassword(const QString &username, const QString &password);
QCoro::Task<Result> deletePassword(const QString &username);

} // namespace SecretStore
