#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <memory>

class QNetworkReply;

/// The complete answer of one HTTP exchange.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

/// One HTTP exchange on its own connection set (closed when the exchange ends), with a time limit for
/// the whole answer. Redirects are followed unless they lead from https to http. Throws RequestError
/// (Timeout or Connection) when no complete answer arrives; any status is returned, not thrown.
/// `what` names the request in console messages (never the URL: it may carry a password).
namespace HttpFetch {

enum class Method { Get, Post };

/// The largest answer body read: a server sending without end must not fill the memory. Sign-in,
/// details, guide and metadata answers are small; the catalog lists get their own, larger cap.
inline constexpr qint64 answerLimitBytes = 16 * 1024 * 1024;

/// Throws RequestError (InvalidData) when the body passes `maxBodyBytes`; the download stops as soon
/// as it does (or before, when the announced length is larger).
QCoro::Task<HttpAnswer> exchange(Method method, QNetworkRequest request, QByteArray body,
                                 std::chrono::milliseconds timeout, qint64 maxBodyBytes = answerLimitBytes);

/// Aborts `reply` once its announced length or the bytes received pass `maxBodyBytes`, and says so
/// on the console naming `what`. True, read after the reply finished, when it was aborted for it.
std::shared_ptr<bool> limitAnswerSize(QNetworkReply *reply, qint64 maxBodyBytes, QString what);

/// A request for `url` with the browser User-Agent (provider servers) or with no header of our own.
QNetworkRequest providerRequest(const QString &url);
QNetworkRequest plainRequest(const QString &url);

/// Decodes a body by the charset of its "Content-Type": a known charset as given; without one, JSON
/// as UTF-8 and anything else as ISO-8859-1. Invalid UTF-8 becomes U+FFFD.
QString decodeText(const QByteArray &body, const QByteArray &contentType);

} // namespace HttpFetch
