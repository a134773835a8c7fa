#pragma once

#include "base/HttpFetch.h"
#include "base/ServerCredentials.h"
#include "catalog/AccountInfo.h"
#include "base/SharedTask.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

/// Requests to the player API ("/player_api.php") of the signed-in account's provider server.
///
/// One per signed-in account, created with the account's credentials and dropped at sign-out or
/// address change; requests still running then finish quietly. Every request carries the browser
/// User-Agent, follows redirects and fails with RequestError: "HTTP <status>" for any status other
/// than 200, a time-out, a connection failure or (requestJson) invalid JSON. UI thread only.
class PlayerApiClient : public QObject
{
    Q_OBJECT

public:
    using Parameters = QList<std::pair<QString, QString>>;

    /// The catalog lists of the largest accounts run to a few hundred megabytes.
    static constexpr qint64 listLimitBytes = qint64(1024) * 1024 * 1024;
    static constexpr std::chrono::milliseconds requestTimeout{25'000};
    /// For the item lists of the catalogs, which can be tens of megabytes.
    static constexpr std::chrono::milliseconds listTimeout{180'000};

    explicit PlayerApiClient(ServerCredentials credentials, QObject *parent = nullptr);
    ~PlayerApiClient() override;

    const ServerCredentials &credentials() const { return m_credentials; }

    /// baseUrl + "/player_api.php?username=…&password=…[&action=…][&key=value…]".
    QString buildUrl(const QString &action, const Parameters &parameters = {}) const;
    static QString buildUrl(const QString &baseUrl, const QString &username, const QString &password,
                            const QString &action, const Parameters &parameters = {});
    /// A query component: UTF-8; letters, digits and - _ . ! ~ * ' ( ) kept, space as "+", every other
    /// byte as %XX (upper-case hex).
    static QByteArray encodeQueryComponent(const QString &text);

    /// The body as text (UTF-8, invalid sequences replaced by U+FFFD).
    QCoro::Task<QString> request(QString action, Parameters parameters = {},
                                 std::chrono::milliseconds timeout = requestTimeout);
    /// The body as valid UTF-8 bytes (invalid sequences replaced by U+FFFD): the same text as request()
    /// without a round trip through UTF-16, for the large lists.
    QCoro::Task<QByteArray> requestUtf8(QString action, Parameters parameters = {},
                                        std::chrono::milliseconds timeout = requestTimeout,
                                        qint64 maxBodyBytes = HttpFetch::answerLimitBytes);
    /// The body as it came, not checked as UTF-8: for the large lists, repaired on a worker thread.
    QCoro::Task<QByteArray> requestBody(QString action, Parameters parameters = {},
                                        std::chrono::milliseconds timeout = requestTimeout,
                                        qint64 maxBodyBytes = HttpFetch::answerLimitBytes);
    /// The body decoded as JSON (any value).
    QCoro::Task<nlohmann::ordered_json> requestJson(QString action, Parameters parameters = {});

    /// The account status: the held value unless `refresh`; a query in flight is shared; a successful
    /// query's value is held. Failures reach the caller.
    QCoro::Task<AccountInfo> accountInfo(bool refresh = false);
    /// The last value accountInfo() obtained, if any.
    const std::optional<AccountInfo> &heldAccountInfo() const { return m_accountInfo; }

private:
    QCoro::Task<AccountInfo> queryAccountInfo();

    ServerCredentials m_credentials;
    std::optional<AccountInfo> m_accountInfo;
    SharedTask<AccountInfo> m_accountQuery;
};
