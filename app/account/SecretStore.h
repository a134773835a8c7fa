#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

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

/// How long a call may wait. Sign-in and saving never wait on the store (their writes run in the
/// background), but each call still gives up after a limit so nothing waits for ever; start-up waits
/// without one, because a keyring prompt the user has not answered yet may still unlock it.
enum class Wait {
    Limited,
    UntilAnswered,
};

QCoro::Task<Result> readPassword(const QString &username, Wait wait = Wait::Limited);
QCoro::Task<Result> writePassword(const QString &username, const QString &password);
QCoro::Task<Result> deletePassword(const QString &username);

enum class Operation {
    Read,
    Write,
    Delete,
};
/// Tests stand in for the desktop's store (a keyring that never answers, one that answers late);
/// an empty function puts the real one back.
using Backend = std::function<QCoro::Task<Result>(Operation, QString username, QString password)>;
void setBackendForTests(Backend backend);

} // namespace SecretStore
