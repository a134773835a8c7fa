/*
 * Sends GET requests to the player API and decodes the answers in layers. requestBody does the
 * exchange and checks the status, requestUtf8 repairs the bytes, and request and requestJson turn
 * them into text or JSON. accountInfo adds a held value and a shared query on top of requestJson.
 * The AccountInfo functions at the end read the "user_info" object and derive the account's state
 * and its labels.
 */
#include "catalog/PlayerApiClient.h"

#include "catalog/CatalogJson.h"
#include "base/HttpFetch.h"
#include "base/RequestError.h"
#include "base/JsonText.h"

#include <QPointer>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

PlayerApiClient::PlayerApiClient(ServerCredentials credentials, QObject *parent)
    : QObject(parent)
    , m_credentials(std::move(credentials))
{
}

PlayerApiClient::~PlayerApiClient() = default;

// Works on UTF-8 bytes, not characters: "a b&é" becomes "a+b%26%C3%A9".
QByteArray PlayerApiClient::encodeQueryComponent(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Worst case: every byte becomes three characters.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        // char may be signed; without the cast, bytes from 0x80 up could give a negative index
        // into `hex`.
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '_' || byte == '.' || byte == '!' || byte == '~' || byte == '*' || byte == '\''
            || byte == '(' || byte == ')';
        if (kept) {
            out.append(c);
        } else if (byte == ' ') {
            out.append('+');
        } else {
            out.append('%');
            // High half first: '&' is 0x26, giving '2' and then '6'.
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0xF]);
        }
    }
    return out;
}

QString PlayerApiClient::buildUrl(const QString &baseUrl, const QString &username, const QString &password,
                                  const QString &action, const Parameters &parameters)
{
    // The encoded parts are pure ASCII, so fromLatin1 loses nothing. Only the user name, password
    // and parameter values are encoded: `action` and the keys must already be fit for a URL.
    QString url = baseUrl + u"/player_api.php?username="_s + QString::fromLatin1(encodeQueryComponent(username))
        + u"&password="_s + QString::fromLatin1(encodeQueryComponent(password));
    if (!action.isEmpty())
        url += u"&action="_s + action;
    for (const auto &[key, value] : parameters)
        url += u'&' + key + u'=' + QString::fromLatin1(encodeQueryComponent(value));
    return url;
}

QString PlayerApiClient::buildUrl(const QString &action, const Parameters &parameters) const
{
    return buildUrl(m_credentials.baseUrl(), m_credentials.username(), m_credentials.password(), action, parameters);
}

// The repair runs on the calling thread once the body has arrived; networkFetch uses requestBody
// instead to do it on a worker.
QCoro::Task<QByteArray> PlayerApiClient::requestUtf8(QString action, Parameters parameters,
                                                     std::chrono::milliseconds timeout, qint64 maxBodyBytes)
{
    QByteArray body = co_await requestBody(std::move(action), std::move(parameters), timeout, maxBodyBytes);
    co_return CatalogJson::repairUtf8(std::move(body));
}

QCoro::Task<QByteArray> PlayerApiClient::requestBody(QString action, Parameters parameters,
                                                     std::chrono::milliseconds timeout, qint64 maxBodyBytes)
{
    // Everything the exchange needs is taken now: the client may be gone when the answer arrives.
    const QString baseUrl = m_credentials.baseUrl();
    if (baseUrl.isEmpty())
        throw RequestError(RequestError::Kind::Connection, u"the account has no server address"_s);
    const QString url = buildUrl(action, parameters);
    const HttpAnswer answer =
        co_await HttpFetch::exchange(HttpFetch::Method::Get, HttpFetch::providerRequest(url), {}, timeout, maxBodyBytes);
    // Other success codes, such as 204, count as failures too.
    if (answer.status != 200)
        throw RequestError::httpStatus(answer.status);
    co_return answer.body;
}

QCoro::Task<QString> PlayerApiClient::request(QString action, Parameters parameters, std::chrono::milliseconds timeout)
{
    const QByteArray body = co_await requestUtf8(std::move(action), std::move(parameters), timeout);
    co_return QString::fromUtf8(body);
}

QCoro::Task<json> PlayerApiClient::requestJson(QString action, Parameters parameters)
{
    const QByteArray body = co_await requestUtf8(std::move(action), std::move(parameters), requestTimeout);
    json value = JsonText::parse(body);
    // A parse failure arrives here as a discarded value, not as an exception.
    if (value.is_discarded())
        throw RequestError(RequestError::Kind::InvalidJson, u"the answer is not valid JSON"_s);
    co_return value;
}

QCoro::Task<AccountInfo> PlayerApiClient::queryAccountInfo()
{
    QPointer<PlayerApiClient> self(this);
    // A request without an action is the one that answers with the account's details.
    const json answer = co_await requestJson(QString());
    AccountInfo info = AccountInfo::fromAnswer(answer);
    // Reached only after a complete decode: a failed request or a malformed answer leaves the
    // value held before.
    if (self)
        self->m_accountInfo = info;
    co_return info;
}

QCoro::Task<AccountInfo> PlayerApiClient::accountInfo(bool refresh)
{
    if (!refresh && m_accountInfo)
        co_return AccountInfo(*m_accountInfo); // a copy: co_return of an lvalue would move from it
    SharedTask<AccountInfo> query = m_accountQuery;
    // A refresh also joins a query still running; a finished one, failed or not, is replaced.
    if (!query.isValid() || query.isFinished()) {
        query = SharedTask<AccountInfo>(queryAccountInfo());
        m_accountQuery = query;
    }
    auto waiting = awaitReleasing(query, QPointer<QObject>(this), &m_accountQuery);
    co_return co_await std::move(waiting);
}

// ---- AccountInfo ----

AccountInfo AccountInfo::fromAnswer(const json &answer)
{
    // Static because `info` may refer to it. A missing or non-object "user_info" reads as empty,
    // which leaves the status unset and the account inactive.
    static const json emptyObject = json::object();
    const json *userInfo = JsonText::member(answer, "user_info");
    const json &info = userInfo && userInfo->is_object() ? *userInfo : emptyObject;

    AccountInfo result;
    // Absent or null leaves the status unset; any other type than text rejects the whole answer.
    if (const json *status = JsonText::member(info, "status"); status && !status->is_null()) {
        if (!status->is_string())
            throw RequestError(RequestError::Kind::InvalidData, u"user_info.status is not a text"_s);
        result.status = QString::fromStdString(status->get_ref<const std::string &>());
    }
    if (JsonText::hasValue(info, "exp_date")) {
        bool ok = false;
        const qint64 seconds = JsonText::memberText(info, "exp_date").trimmed().toLongLong(&ok);
        // Beyond the year 9999 a date means "no end" in practice, and would overflow as milliseconds.
        constexpr qint64 lastSecond = 253'402'300'799; // 9999-12-31 23:59:59 UTC
        // "1767225600" gives 2026-01-01 00:00 UTC. Zero, text that is not a number and values out
        // of range leave `expiry` unset, which the functions below treat as no end date.
        if (ok && seconds != 0 && seconds >= -lastSecond && seconds <= lastSecond)
            result.expiry = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    }
    result.maxConnections = JsonText::memberText(info, "max_connections");
    result.isTrial = JsonText::memberText(info, "is_trial") == u"1"_s;
    return result;
}

bool AccountInfo::isActive(const QDateTime &now) const
{
    // The expiry instant itself still counts as active. Without an expiry the status alone
    // decides.
    if (expiry && *expiry < now)
        return false;
    // "Active" and "ACTIVE" both match; an unset status compares as empty text and does not.
    return status.value_or(QString()).compare(u"active"_s, Qt::CaseInsensitive) == 0;
}

QString AccountInfo::statusLabel(const QDateTime &now) const
{
    // Tested before the trial flag, so an expired trial is labelled as expired. An account whose
    // status is not "active" gets the same label, whatever its date.
    if (!isActive(now))
        return u"Vencida"_s;
    return isTrial ? u"Teste"_s : u"Ativa"_s;
}

QString AccountInfo::expiryLabel() const
{
    if (!expiry)
        return u"Sem vencimento"_s;
    // The day depends on the local zone: 2026-01-01 00:00 UTC reads 31/12/2025 at UTC-3.
    return expiry->toLocalTime().toString(u"dd/MM/yyyy"_s);
}
