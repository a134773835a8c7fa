/*
 * Answers loopback HTTP requests with the status, type, body and delay a callback chooses. An
 * accepted socket gets its own byte buffer; once the blank line ending the headers is in, the
 * request is recorded, the callback asked, and the reply written from a timer. Callers run
 * listen() before url(), which needs the bound port, and the event loop must spin for requests to
 * be served.
 */
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

/// A loopback HTTP/1.1 responder for exact answer shapes: every request is answered by `handler`
/// (status, content type, body, optional delay), then the connection closes.
class TinyHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        int delayMs = 0;
    };
    std::function<Reply(const QString &path, const QUrlQuery &query)> handler;
    /// Decoded paths and queries of the requests received, in order.
    QList<QUrl> received;

    bool listen()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort()); }

private:
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        // A request may arrive in pieces, so bytes gather until the blank line that ends the
        // headers; the lambda's copy of the shared pointer keeps the buffer alive between calls.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            // For "GET /a?b=1 HTTP/1.1", item 1 is "/a?b=1"; value() yields an empty target when
            // the line is too short.
            const QUrl target(QString::fromLatin1(requestLine.value(1)));
            received.append(target);
            const Reply reply = handler ? handler(target.path(), QUrlQuery(target)) : Reply{404, "text/plain", "no"};
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(reply.delayMs, socket, [guard, reply] {
                if (!guard)
                    return;
                QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType
                                 + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                                 + "\r\nConnection: close\r\n\r\n" + reply.body;
                guard->write(out);
                guard->disconnectFromHost();
            });
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
};
