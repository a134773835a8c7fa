/*
 * Trades a user name and password for server credentials through HTTP requests that run one after
 * another. Each answer becomes a status and a JSON value, whose shape small readers without I/O
 * then judge. signIn drives them: a login at the backend, then the backend's list of direct
 * servers, then a test and a registration per listed server until one yields credentials. Request
 * failures are logged and move the search on, while an expired account ends it at once. Whether
 * anything answered, and what the backend said, decide the final error message.
 */
#include "account/SignIn.h"

#include "account/CredentialsStore.h"
#include "account/DeviceIdentity.h"
#include "base/HttpFetch.h"
#include "base/Logging.h"
#include "catalog/PlayerApiClient.h"
#include "base/Config.h"
#include "base/JsonText.h"
#include "storage/PreferencesStore.h"

#include <QDateTime>
#include <QDebug>

#include <optional>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

struct JsonAnswer
{
    int status = 0;
    json value; ///< discarded when the body is not valid JSON
};

/// Reads an answer as text in the charset of its Content-Type, then as JSON (invalid JSON: no value).
JsonAnswer decode(const HttpAnswer &answer)
{
    // The detour through QString gives the parser UTF-8 whatever the server sent: a Latin-1 "é"
    // (byte E9) would be invalid JSON as it stands, and becomes C3 A9 here.
    const QString text = HttpFetch::decodeText(answer.body, answer.contentType);
    return JsonAnswer{answer.status, JsonText::parse(text.toUtf8())};
}

QNetworkRequest jsonPost(const QString &url)
{
    QNetworkRequest request = HttpFetch::plainRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

// Takes its arguments by value because the coroutine keeps using them after it suspends. An HTTP
// error status comes back as a normal answer; a failed exchange throws through to the caller.
QCoro::Task<JsonAnswer> postJson(QString url, json body, std::chrono::milliseconds timeout)
{
    const HttpAnswer answer =
        co_await HttpFetch::exchange(HttpFetch::Method::Post, jsonPost(url), JsonText::compact(body), timeout);
    co_return decode(answer);
}

QCoro::Task<JsonAnswer> get(QNetworkRequest request, std::chrono::milliseconds timeout)
{
    const HttpAnswer answer = co_await HttpFetch::exchange(HttpFetch::Method::Get, std::move(request), {}, timeout);
    co_return decode(answer);
}

// Keeps a missing member visible as an explicit null, so the request bodies built below have the
// same keys for every server entry.
json memberOrNull(const json &object, const char *key)
{
    const json *value = JsonText::member(object, key);
    return value ? *value : json(nullptr);
}

void logSkip(int index, const QString &why)
{
    qCInfo(lcLogin).noquote() << u"direct server %1 skipped: %2"_s.arg(index).arg(why);
}

} // namespace

namespace SignIn {

// Returns a copy, so the result stays valid after the parsed answer is gone.
std::optional<json> deliveredCredentials(int status, const json &answer)
{
    if (status != 200 || answer.is_discarded() || !answer.is_object())
        return std::nullopt;
    const json *credentials = JsonText::member(answer, "credentials");
    if (!credentials || !credentials->is_object())
        return std::nullopt;
    return *credentials;
}

std::optional<QString> loginRefusalMessage(const json &answer)
{
    if (answer.is_discarded() || !answer.is_object())
        return std::nullopt;
    const json *tryDirect = JsonText::member(answer, "try_direct");
    const json *message = JsonText::member(answer, "message");
    // The type is tested before get<bool>(), which throws on other types. Just a real true counts:
    // the text "true" or the number 1 leaves the message in use.
    const bool direct = tryDirect && tryDirect->is_boolean() && tryDirect->get<bool>();
    if (direct || !message || !message->is_string())
        return std::nullopt;
    return QString::fromStdString(message->get_ref<const std::string &>());
}

QList<json> directServers(int status, const json &answer)
{
    QList<json> servers;
    if (status != 200 || answer.is_discarded() || !answer.is_array())
        return servers;
    for (const json &entry : answer) {
        // One bad entry voids the entries already collected too: an object followed by the number
        // 5 gives an empty list.
        if (!entry.is_object())
            return {};
        servers.append(entry);
    }
    return servers;
}

// Wraps the two address members in a temporary ServerCredentials, so an entry's address is built
// by the same code as that of a signed-in account.
QString directServerUrl(const json &entry)
{
    json candidate = json::object();
    candidate["server_url"] = memberOrNull(entry, "server_url");
    candidate["server_port"] = memberOrNull(entry, "server_port");
    return ServerCredentials(candidate).baseUrl();
}

// The result points into `answer` and must not be used after it is destroyed; null means not
// accepted.
const json *acceptedUserInfo(int status, const json &answer)
{
    if (status != 200 || answer.is_discarded())
        return nullptr;
    const json *info = JsonText::member(answer, "user_info");
    if (!info || !info->is_object() || JsonText::memberText(*info, "auth") != u"1"_s)
        return nullptr;
    return info;
}

QCoro::Task<ProviderTest> testProviderServer(QString baseUrl, QString username, QString password,
                                             std::chrono::milliseconds timeout)
{
    ProviderTest result;
    try {
        // Built inside the try, so an exception from here also ends as "did not answer" instead of
        // leaving the coroutine.
        const QString url = PlayerApiClient::buildUrl(baseUrl, username, password, QString());
        const JsonAnswer answer = co_await get(HttpFetch::providerRequest(url), timeout);
        // Set before the content is judged: a 403 or a page of HTML leaves answered true and
        // accepted false.
        result.answered = true;
        if (const json *info = acceptedUserInfo(answer.status, answer.value)) {
            result.accepted = true;
            // Copied because `info` points into `answer`, which ends with this block.
            result.userInfo = *info;
        } else {
            qCInfo(lcLogin).noquote() << u"the provider server does not accept the account (status %1)"_s.arg(answer.status);
        }
    } catch (const std::exception &error) {
        qCInfo(lcLogin).noquote() << u"the provider server did not answer: %1"_s.arg(QString::fromUtf8(error.what()));
    }
    co_return result;
}

void checkAccountStatus(const json &userInfo)
{
    const QString status = JsonText::memberText(userInfo, "status");
    bool numeric = false;
    // An expiry that is missing or not a number counts as 0, which means no limit below. So "0"
    // and "abc" pass, while "1000" lies in the past and is refused.
    qint64 expiry = JsonText::memberText(userInfo, "exp_date").trimmed().toLongLong(&numeric);
    if (!numeric)
        expiry = 0;
    // An absent status is let through, and the expiry alone then decides.
    if (!status.isEmpty() && status.compare(u"active"_s, Qt::CaseInsensitive) != 0)
        throw SignInError(expiredMessage);
    // Compared in seconds: an absurd date from the server must not overflow into the past.
    if (expiry > 0 && expiry < QDateTime::currentSecsSinceEpoch())
        throw SignInError(expiredMessage);
}

QCoro::Task<ServerCredentials> signIn(QString username, QString password, Options options)
{
    PreferencesStore &store = options.store ? *options.store : PreferencesStore::instance();
    const QString backend = options.backendUrl.isEmpty() ? Config::instance().backendUrl : options.backendUrl;
    const auto timeout = options.timeout;
    // Stands outside the try blocks, so an error thrown here reaches the caller instead of being
    // logged as a failed login.
    const QString mac = DeviceIdentity::deviceMac(store, options.machineIdPath);
    // The direct servers are listed by the backend as well, so without its address there is
    // nothing to ask.
    if (backend.isEmpty()) {
        qCInfo(lcLogin).noquote() << u"no service backend is configured"_s;
        throw SignInError(unreachableMessage);
    }

    // Whether any server gave any answer: without one, the account was never checked, and saying the
    // password is wrong would send the user looking in the wrong place.
    bool answered = false;

    // 1. The backend's own login.
    std::optional<QString> fallbackMessage;
    // Declared outside the try so that the result is used after it: an exception while saving is
    // then not mistaken for a failed login.
    std::optional<json> delivered;
    try {
        json body = json::object();
        body["username"] = username.toStdString();
        body["password"] = password.toStdString();
        body["mac"] = mac.toStdString();
        const JsonAnswer answer = co_await postJson(backend + u"/auth/player/login"_s, std::move(body), timeout);
        // Reached when the exchange did not throw, so even a status 500 counts as an answer.
        answered = true;
        // A refusal does not end the sign-in. Its message is kept for the end, in case no direct
        // server takes the account either.
        delivered = deliveredCredentials(answer.status, answer.value);
        if (!delivered)
            fallbackMessage = loginRefusalMessage(answer.value);
    } catch (const std::exception &error) {
        qCInfo(lcLogin).noquote() << u"backend login failed: %1"_s.arg(QString::fromUtf8(error.what()));
    }
    if (delivered) {
        ServerCredentials result(*delivered);
        CredentialsStore::saveInBackground(result, store);
        co_return result;
    }

    // 2. The direct servers the backend lists.
    QList<json> servers;
    // A failure leaves the list empty, the loop below is skipped, and the final checks choose the
    // message.
    try {
        const JsonAnswer answer = co_await get(HttpFetch::plainRequest(backend + u"/servers/direct/list"_s), timeout);
        answered = true;
        servers = directServers(answer.status, answer.value);
    } catch (const std::exception &error) {
        qCInfo(lcLogin).noquote() << u"direct server list failed: %1"_s.arg(QString::fromUtf8(error.what()));
    }

    // 3. Each server in turn; the first that yields credentials ends the search.
    for (int i = 0; i < servers.size(); ++i) {
        const json &entry = servers.at(i);
        const QString baseUrl = directServerUrl(entry);
        if (baseUrl.isEmpty()) {
            logSkip(i, u"no address"_s);
            continue;
        }

        const ProviderTest test = co_await testProviderServer(baseUrl, username, password, timeout);
        // Combined with the earlier value, so a silent server cannot erase an answer another one
        // gave.
        answered = answered || test.answered;
        if (!test.accepted) {
            logSkip(i, u"the account is not accepted there"_s);
            continue;
        }
        // The server knows the account: its status decides for the whole sign-in.
        const json &userInfo = test.userInfo;
        // Must stay outside the try below: SignInError is a std::exception, so that catch would
        // log it and go on to the next server instead of telling the user the account expired.
        checkAccountStatus(userInfo);

        std::optional<json> registered;
        try {
            // The provider's own expiry and trial members are passed on as received, and the
            // entry's id tells the backend which listed server took the account.
            json body = json::object();
            body["username"] = username.toStdString();
            body["password"] = password.toStdString();
            body["server_id"] = memberOrNull(entry, "id");
            body["mac"] = mac.toStdString();
            body["exp_date"] = memberOrNull(userInfo, "exp_date");
            body["is_trial"] = memberOrNull(userInfo, "is_trial");
            const JsonAnswer answer =
                co_await postJson(backend + u"/auth/player/register-direct"_s, std::move(body), timeout);
            answered = true;
            registered = deliveredCredentials(answer.status, answer.value);
            if (!registered)
                logSkip(i, u"registration refused (status %1)"_s.arg(answer.status));
        } catch (const std::exception &error) {
            // A failed registration, like a refused one, leaves `registered` empty, and the loop
            // moves to the next server.
            logSkip(i, QString::fromUtf8(error.what()));
        }
        if (registered) {
            ServerCredentials result(*registered);
            CredentialsStore::saveInBackground(result, store);
            co_return result;
        }
    }

    // Tested first, because without any answer neither message below would be true. If the login
    // request failed but the list arrived, the error is invalidMessage, as there is no backend
    // message to show.
    if (!answered)
        throw SignInError(unreachableMessage);
    throw SignInError(fallbackMessage.value_or(invalidMessage));
}

} // namespace SignIn
