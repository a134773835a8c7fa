#pragma once

#include "account/DeviceIdentity.h"
#include "base/ServerCredentials.h"
#include "catalog/PlayerApiClient.h"

#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <QString>

#include <QList>

#include <chrono>
#include <optional>
#include <stdexcept>

class PreferencesStore;

/// A sign-in that produced no credentials, with the message the login screen shows.
class SignInError : public std::runtime_error
{
public:
    explicit SignInError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

namespace SignIn {

inline const QString expiredMessage = QStringLiteral("Seu acesso expirou ou está inativo. Contate o suporte.");
inline const QString invalidMessage = QStringLiteral("Usuário ou senha inválidos.");
/// No server answered at all (refused, timed out, name not resolved): the account was never checked.
inline const QString unreachableMessage = QStringLiteral("Não foi possível conectar ao servidor. Verifique sua conexão.");

/// Where and how the sign-in talks (defaults: the configured backend, 25 s per request, the
/// process-wide preferences, /etc/machine-id).
struct Options
{
    QString backendUrl;                        ///< empty: Config's backend URL ("…/api")
    std::chrono::milliseconds timeout = PlayerApiClient::requestTimeout; ///< per request
    PreferencesStore *store = nullptr;         ///< nullptr: PreferencesStore::instance()
    QString machineIdPath = DeviceIdentity::machineIdFile.toString();
};

/// Turns a user name and password into saved ServerCredentials: the backend's login first; when it
/// delivers none, each direct provider server in turn (tested with the account, checked for an active
/// account, then registered with the backend). Fails with SignInError carrying the user-facing message
/// (unreachableMessage when no server gave any answer), or with another error when the preferences
/// cannot be used. The caller passes trimmed, non-empty texts and runs one sign-in at a time.
QCoro::Task<ServerCredentials> signIn(QString username, QString password, Options options);

/// The same with the default options. Not a default argument: GCC 12 destroys a coroutine's default
/// argument twice when the call stands inside a co_await expression, which frees Options' texts twice.
inline QCoro::Task<ServerCredentials> signIn(QString username, QString password)
{
    return signIn(std::move(username), std::move(password), Options{});
}

/// What a provider server says about an account.
struct ProviderTest
{
    bool answered = false;           ///< an HTTP answer came, whatever its status or body
    bool accepted = false;           ///< status 200, an object "user_info" whose "auth" reads "1"
    nlohmann::ordered_json userInfo; ///< that "user_info" when accepted
};

/// Asks the provider server at `baseUrl` (player API without action, browser User-Agent). Never
/// fails: no answer, another status or another shape is "not accepted".
QCoro::Task<ProviderTest> testProviderServer(QString baseUrl, QString username, QString password,
                                             std::chrono::milliseconds timeout);

// Readers of the answers, pure so that they can be fuzzed. `answer` is the parsed body (discarded when it
// was not JSON).

/// The backend's "credentials" object (login and direct registration): only a 200 answer with an
/// object holding an object there delivers.
std::optional<nlohmann::ordered_json> deliveredCredentials(int status, const nlohmann::ordered_json &answer);
/// The backend's own message for a refused login, unless it asks to try the direct servers.
std::optional<QString> loginRefusalMessage(const nlohmann::ordered_json &answer);
/// The direct-server list: a 200 answer that is an array of objects, in order; any other shape, or an
/// array holding anything but objects, is no list at all.
QList<nlohmann::ordered_json> directServers(int status, const nlohmann::ordered_json &answer);
/// The player API base address of a direct-server entry ("server_url", "server_port"); empty: none.
QString directServerUrl(const nlohmann::ordered_json &entry);
/// The provider's "user_info" when the answer accepts the account (200, an object, "auth" reading "1").
const nlohmann::ordered_json *acceptedUserInfo(int status, const nlohmann::ordered_json &answer);

/// Throws SignInError(expiredMessage) when "status" is present and not "active" (any letter case), or
/// when "exp_date" is a time in the past.
void checkAccountStatus(const nlohmann::ordered_json &userInfo);

} // namespace SignIn
