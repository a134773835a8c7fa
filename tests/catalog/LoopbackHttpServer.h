/*
 * Serves HTTP from inside the test process, driven by the signals of Qt's sockets. A new
 * connection goes to serve(), which collects bytes until the head and the announced body are
 * complete, turns them into a Request, records it and asks the handler for a Response. That answer
 * is sent at once, after a delay or not at all. The test has to keep an event loop running for
 * anything to happen, and it sets the handler before the request that needs it.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <memory>

/// A loopback HTTP/1.1 peer on a random port for tests of the clients: every request is recorded
/// (method, path, query, headers, body) and answered by `handler`, which may delay its answer or never
/// answer at all. Each connection carries one exchange and is closed after the answer.
class LoopbackHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; ///< path and query as sent
        QByteArray path;
        QByteArray query;  ///< raw, without "?"
        // A header sent twice keeps its last value, because insert() replaces.
        QHash<QByteArray, QByteArray> headers; ///< lower-case names
        QByteArray body;

        /// A query item, decoded ("+" as space).
        QString queryItem(const QString &key) const
        {
            QByteArray q = query;
            // Must come before the percent decoding, so that an encoded plus survives: "a+b%2Bc"
            // reads as "a b+c".
            q.replace('+', ' ');
            return QUrlQuery(QString::fromUtf8(q)).queryItemValue(key, QUrl::FullyDecoded);
        }
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        int delayMs = 0;
        bool hang = false; ///< never answer (the client's time-out must end the exchange)

        // Filled by position, so status and body must stay the first two fields.
        static Response json(const QByteArray &body, int status = 200) { return Response{status, body}; }
        static Response redirect(const QByteArray &location)
        {
            Response r{302, {}};
            // Replaces the default list, so a redirect carries no Content-Type.
            r.headers = {{"Location", location}};
            return r;
        }
    };

    using Handler = std::function<Response(const Request &)>;

    explicit LoopbackHttpServer(Handler handler = {})
        : m_handler(std::move(handler))
    {
        // Port 0 lets the system pick a free one, which port() and url() report afterwards.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Takes every waiting connection, since several may be queued by the time the slot
            // runs.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const { return m_server.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // A live reference, not a snapshot: it grows with later requests and is emptied by
    // clearRequests().
    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    int countPath(const QByteArray &path) const
    {
        int n = 0;
        for (const Request &r : m_requests)
            n += r.path == path;
        return n;
    }

private:
    void serve(QTcpSocket *socket)
    {
        // Shared with the slot below, because a request may arrive in several pieces and each
        // readyRead adds to the same bytes.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
            // removes below.
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            // A short or empty request line gives empty parts instead of an index out of range,
            // because value() is used.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            const qsizetype mark = request.target.indexOf('?');
            request.path = mark < 0 ? request.target : request.target.left(mark);
            request.query = mark < 0 ? QByteArray() : request.target.mid(mark + 1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // The 4 is the blank line's length: with the head ending at 100 and a body of 20, the
            // exchange waits for 124 bytes.
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            // Later bytes start no second exchange on this connection.
            QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            m_requests.append(request);
            // The request is already recorded here, so a handler that calls countPath() counts the
            // current request too. Without a handler the answer is 404.
            const Response response = m_handler ? m_handler(request) : Response{404, {}};
            // The socket stays open until the client gives up; its disconnected signal then
            // deletes it.
            if (response.hang)
                return;
            // The client may hang up during the delay, which deletes the socket; the guarded
            // pointer is then null.
            QPointer<QTcpSocket> guarded(socket);
            auto send = [guarded, response] {
                if (!guarded)
                    return;
                QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
                for (const auto &[name, value] : response.headers)
                    out += name + ": " + value + "\r\n";
                out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
                out += response.body;
                guarded->write(out);
                // Closes only after the pending bytes are written.
                guarded->disconnectFromHost();
            };
            if (response.delayMs > 0)
                QTimer::singleShot(response.delayMs, socket, send);
            else
                send();
        });
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
};
