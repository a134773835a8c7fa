/*
 * Runs single HTTP exchanges as coroutines and turns answer bodies into text. The request builders
 * set the redirect policy and headers, and exchange sends the request under a time limit and a
 * size limit. Both limits work by aborting the reply and leaving a shared flag, which is read once
 * the reply has finished. Failures are thrown as RequestError, while an HTTP error status is
 * returned as an ordinary answer.
 */
#include "base/HttpFetch.h"

#include "base/BrowserUserAgent.h"
#include "base/Logging.h"
#include "base/RequestError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace HttpFetch {

// The policy follows redirects but refuses one from https to http.
QNetworkRequest plainRequest(const QString &url)
{
    QNetworkRequest request{QUrl(url, QUrl::TolerantMode)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QNetworkRequest providerRequest(const QString &url)
{
    QNetworkRequest request = plainRequest(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, browserUserAgent());
    return request;
}

// Watches a running reply and aborts it once it passes the limit. The caller must look at the
// returned flag after the reply finishes, since an abort alone looks like any other network error.
// With a limit of 100, 100 bytes pass and 101 stop the download.
std::shared_ptr<bool> limitAnswerSize(QNetworkReply *reply, qint64 maxBodyBytes, QString what)
{
    // Shared, because the connected lambdas go on using it after this function returns.
    auto tooLarge = std::make_shared<bool>(false);
    auto stop = [reply, tooLarge, maxBodyBytes, what](qint64 bytes) {
        if (bytes <= maxBodyBytes || *tooLarge)
            return;
        *tooLarge = true;
        qCWarning(lcNetwork).noquote()
            << u"%1: the answer passed %2 bytes; the download was stopped"_s.arg(what).arg(maxBodyBytes);
        reply->abort();
    };
    // A declared length over the limit stops the download before the body is transferred.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            stop(length.toLongLong());
    });
    // Counts what really arrives, for answers that declare no length or a wrong one.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [stop](qint64 received, qint64) { stop(received); });
    return tooLarge;
}

QCoro::Task<HttpAnswer> exchange(Method method, QNetworkRequest request, QByteArray body,
                                 std::chrono::milliseconds timeout, qint64 maxBodyBytes)
{
    // A manager of its own per exchange: its connections close with it, so no connection outlives
    // the request (a provider may count open connections against the account). This coroutine can
    // be resumed from inside the reply's finished() or the timer's timeout() emission, so the objects
    // are released with deleteLater(), never destroyed under their own signal.
    struct Objects
    {
        QNetworkAccessManager *manager = new QNetworkAccessManager;
        ~Objects() { manager->deleteLater(); }
    } objects;
    QNetworkReply *reply = method == Method::Get ? objects.manager->get(request) : objects.manager->post(request, body);
    auto timedOut = std::make_shared<bool>(false);
    // A child of the manager, so it is deleted together with it.
    auto *timer = new QTimer(objects.manager);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer); // a coarse timer may give up to 5 % early
    QObject::connect(timer, &QTimer::timeout, reply, [timedOut, reply] {
        *timedOut = true;
        reply->abort();
    });
    const auto tooLarge = limitAnswerSize(reply, maxBodyBytes, u"HTTP answer"_s);
    timer->start(timeout);
    // The check avoids waiting on a reply that has already finished.
    if (!reply->isFinished())
        co_await reply; // resumes on finished(), also after abort()
    timer->stop();

    // The two flags come before the status and error checks: an aborted reply carries an error of
    // its own and would otherwise be reported as a connection failure.
    if (*tooLarge)
        throw RequestError(RequestError::Kind::InvalidData, u"the answer is larger than %1 bytes"_s.arg(maxBodyBytes));

    if (*timedOut) {
        throw RequestError(RequestError::Kind::Timeout,
                           u"no complete answer within %1 ms"_s.arg(qint64(timeout.count())));
    }
    // No status code means that no HTTP answer arrived at all, for example when the host name did
    // not resolve.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw RequestError(RequestError::Kind::Connection,
                           u"connection failed: %1"_s.arg(QString::number(int(reply->error()))));
    }
    HttpAnswer answer;
    answer.status = status.toInt();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (answer.contentType.isEmpty())
        answer.contentType = reply->rawHeader("Content-Type");
    // Qt numbers connection and proxy errors below ContentAccessDenied (201) and errors drawn from
    // the HTTP status from there on. A 404 (ContentNotFoundError, 203) therefore passes and keeps
    // its body.
    if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
        // Connection-level failures after a status line arrived (reset mid-body and the like).
        throw RequestError(RequestError::Kind::Connection,
                           u"connection failed while reading the answer: %1"_s.arg(int(reply->error())));
    }
    answer.body = reply->readAll();
    co_return answer;
}

namespace {

// Returns the first charset parameter in lower case without quotes, or nothing: application/json;
// charset="UTF-8" gives utf-8. The 8 skipped characters are "charset=".
QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.toLower().startsWith("charset=")) {
            QByteArray value = trimmed.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value.toLower();
        }
    }
    return {};
}

bool isJsonType(const QByteArray &contentType)
{
    // The parameters are cut off first, so "application/problem+json; charset=x" still matches by
    // its ending.
    const QByteArray mime = contentType.split(';').value(0).trimmed().toLower();
    return mime == "application/json" || mime.endsWith("+json");
}

} // namespace

QString decodeText(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        if (charset == "utf-8" || charset == "utf8")
            return QString::fromUtf8(body);
        // ASCII is a subset of Latin-1, so one decoder serves both, and stray high bytes still
        // become characters.
        if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii" || charset == "ascii")
            return QString::fromLatin1(body);
        // A charset name Qt does not know falls through to the choice by content type.
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    // JSON is UTF-8 by its standard. For other types Latin-1 maps each byte to a character, so
    // decoding cannot fail.
    return isJsonType(contentType) ? QString::fromUtf8(body) : QString::fromLatin1(body);
}

} // namespace HttpFetch
