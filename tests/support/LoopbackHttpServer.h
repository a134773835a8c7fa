#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <utility>

/// The one fake HTTP peer of the tests: Qt HTTP Server on 127.0.0.1 and a random port. Every request
/// is recorded (method, path, query, headers, body) and answered by `handler`, which may delay its
/// answer, never answer, keep the connection open for more requests, or send raw bytes that are no
/// valid HTTP at all. It also counts the exchanges under way, and the most at once.
class LoopbackHttpServer : public QAbstractHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; ///< path and query as sent
        QByteArray path;
        QByteArray query; ///< raw, without "?"
        QHash<QByteArray, QByteArray> headers; ///< lower-case names
        QByteArray body;

        /// A query item, decoded ("+" as space).
        QString queryItem(const QString &key) const
        {
            QByteArray q = query;
            q.replace('+', ' ');
            return QUrlQuery(QString::fromUtf8(q)).queryItemValue(key, QUrl::FullyDecoded);
        }
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        /// Path and query as a relative URL.
        QUrl url() const { return QUrl(QString::fromUtf8(target)); }
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        int delayMs = 0;
        bool hang = false;      ///< never answer (the client's time-out must end the exchange)
        bool keepAlive = false; ///< leave the connection open for the client's next request
        QByteArray raw;         ///< when set, these bytes are sent as they are instead of an answer

        static Response json(const QByteArray &body, int status = 200)
        {
            Response r;
            r.status = status;
            r.body = body;
            return r;
        }
        /// No answer at all: the client's time-out must end the exchange.
        static Response never()
        {
            Response r;
            r.hang = true;
            return r;
        }
        static Response redirect(const QByteArray &location, int status = 302)
        {
            Response r;
            r.status = status;
            r.headers = {{"Location", location}};
            return r;
        }
        static Response of(int status, const QByteArray &contentType, const QByteArray &body, int delayMs = 0)
        {
            Response r;
            r.status = status;
            r.body = body;
            r.headers = {{"Content-Type", contentType}};
            r.delayMs = delayMs;
            return r;
        }
    };

    using Handler = std::function<Response(const Request &)>;

    explicit LoopbackHttpServer(Handler handler = {})
        : m_handler(std::move(handler))
    {
        m_port = listen(QHostAddress::LocalHost, 0);
    }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const { return m_port; }
    QString url(const QString &path = {}) const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path; }
    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    int countPath(const QByteArray &path) const
    {
        int n = 0;
        for (const Request &r : m_requests)
            n += r.path == path;
        return n;
    }
    /// Exchanges received and neither answered yet nor given up by the client (its connection
    /// closed), and the most there were at once. Once it is 0, no late answer is still to come.
    int open() const { return m_open; }
    int peakOpen() const { return m_peakOpen; }

protected:
    bool handleRequest(const QHttpServerRequest &qtRequest, QTcpSocket *socket) override
    {
        Request request = toRequest(qtRequest);
        m_requests.append(request);
        const Response response = m_handler ? m_handler(request) : Response::of(404, "text/plain", {});
        if (response.hang)
            return true;
        m_peakOpen = std::max(m_peakOpen, ++m_open);
        QPointer<QTcpSocket> guarded(socket);
        auto ended = std::make_shared<bool>(false);
        auto end = [this, ended] {
            if (std::exchange(*ended, true))
                return false;
            --m_open;
            return true;
        };
        QObject::connect(socket, &QObject::destroyed, this, end);
        auto send = [end, guarded, response] {
            if (!end() || !guarded)
                return;
            if (!response.raw.isEmpty()) {
                guarded->write(response.raw);
                guarded->disconnectFromHost();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
            for (const auto &[name, value] : response.headers)
                out += name + ": " + value + "\r\n";
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            out += response.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
            out += response.body;
            guarded->write(out);
            if (!response.keepAlive)
                guarded->disconnectFromHost();
        };
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, socket, send);
        else
            send();
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    static Request toRequest(const QHttpServerRequest &qtRequest)
    {
        Request request;
        switch (qtRequest.method()) {
        case QHttpServerRequest::Method::Get: request.method = "GET"; break;
        case QHttpServerRequest::Method::Post: request.method = "POST"; break;
        case QHttpServerRequest::Method::Head: request.method = "HEAD"; break;
        case QHttpServerRequest::Method::Put: request.method = "PUT"; break;
        case QHttpServerRequest::Method::Delete: request.method = "DELETE"; break;
        default: request.method = "OTHER"; break;
        }
        const QUrl url = qtRequest.url();
        request.path = url.path(QUrl::FullyEncoded).toUtf8();
        if (request.path.isEmpty())
            request.path = "/";
        request.query = url.query(QUrl::FullyEncoded).toUtf8();
        request.target = request.query.isEmpty() ? request.path : request.path + '?' + request.query;
        for (const auto &[name, value] : qtRequest.headers())
            request.headers.insert(name.toLower(), value);
        request.body = qtRequest.body();
        return request;
    }

    Handler m_handler;
    quint16 m_port = 0;
    QList<Request> m_requests;
    int m_open = 0;
    int m_peakOpen = 0;
};
