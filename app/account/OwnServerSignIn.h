#pragma once

#include "account/SignIn.h"
#include "base/ServerCredentials.h"

#include <QCoroTask>

/// Signs in straight against a provider server the user names, without the service backend: the
/// server must accept the user name and password and report an active account; the credentials are
/// then made from what the user typed and saved. Fails with SignInError: the backend sign-in's
/// messages, and SignIn::unreachableMessage when the server gave no answer at all.
namespace OwnServerSignIn {

/// Splits what the user typed ("tv.example:8080", "https://tv.example/") into url and port.
ServerAddress parseServer(const QString &typed);

/// `options` gives the time limit and the preferences (its backend URL is not used).
QCoro::Task<ServerCredentials> signIn(QString server, QString username, QString password, SignIn::Options options);

/// The same with the default options (not a default argument: see SignIn::signIn).
inline QCoro::Task<ServerCredentials> signIn(QString server, QString username, QString password)
{
    return signIn(std::move(server), std::move(username), std::move(password), SignIn::Options{});
}

} // namespace OwnServerSignIn
