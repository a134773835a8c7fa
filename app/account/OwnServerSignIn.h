#pragma once

#include "base/ServerCredentials.h"

#include <QCoroTask>

/// Signs in straight against a provider server the user names, without the service backend: the
/// server must accept the user name and password and report an active account; the credentials are
/// then made from what the user typed and saved. Fails like the backend sign-in (SignInError with the
/// same messages; connection failures as other errors).
namespace OwnServerSignIn {

/// Splits what the user typed ("tv.example:8080", "https://tv.example/") into url and port.
ServerAddress parseServer(const QString &typed);

QCoro::Task<ServerCredentials> signIn(QString server, QString username, QString password);

} // namespace OwnServerSignIn
