#pragma once

#include "base/ServerCredentials.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

/// Small synchronous helpers for the demo server's control endpoints ("/_control/...") and accounts.
namespace DemoControl {

/// `ok`, when given, tells whether the server answered without a network or HTTP error.
inline QByteArray call(const QString &url, const QByteArray &method, const QByteArray &body = {}, bool *ok = nullptr)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    if (ok)
        *ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return answer;
}

/// Adds a fault rule (see the demo server's FaultRule): {"path", "action", "fault", "status", "delay_ms", "times"}.
/// True when the server took the rule.
inline bool addFault(const QString &serverUrl, const QJsonObject &rule)
{
    bool ok = false;
    call(serverUrl + QStringLiteral("/_control/faults"), "POST", QJsonDocument(rule).toJson(QJsonDocument::Compact), &ok);
    return ok;
}

inline void clearFaults(const QString &serverUrl)
{
    call(serverUrl + QStringLiteral("/_control/faults"), "DELETE");
}

inline void clearRequests(const QString &serverUrl)
{
    call(serverUrl + QStringLiteral("/_control/requests"), "DELETE");
}

/// No fault rules and an empty request log: each test starts from a clean server.
inline void reset(const QString &serverUrl)
{
    clearFaults(serverUrl);
    clearRequests(serverUrl);
}

/// Requests logged since the last clearRequests whose path starts with `pathPrefix` and, when
/// `action` is not empty, whose action is `action`.
inline int requestCount(const QString &serverUrl, const QString &pathPrefix, const QString &action = {})
{
    const QJsonArray log = QJsonDocument::fromJson(call(serverUrl + QStringLiteral("/_control/requests"), "GET")).array();
    int count = 0;
    for (const QJsonValue &value : log) {
        const QJsonObject entry = value.toObject();
        if (!entry.value(QStringLiteral("path")).toString().startsWith(pathPrefix))
            continue;
        if (!action.isEmpty() && entry.value(QStringLiteral("action")).toString() != action)
            continue;
        ++count;
    }
    return count;
}

/// Credentials of a demo account on the server at 127.0.0.1:`port`.
inline ServerCredentials credentials(quint16 port, const QString &user = QStringLiteral("demo"))
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["username"] = user.toStdString();
    object["password"] = user.toStdString();
    object["server_url"] = "127.0.0.1";
    object["server_port"] = QString::number(port).toStdString();
    return ServerCredentials(object);
}

} // namespace DemoControl
