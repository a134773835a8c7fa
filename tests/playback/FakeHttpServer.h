/*
 * Accepts loopback connections, gathers the bytes of each until the blank line that ends a request
 * head, then keeps the head for the test, asks the responder for a reply and closes the
 * connection. Everything after the constructor happens in socket signals, so the event loop of the
 * thread that made the server must run for a request to be answered.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

/// A loopback HTTP/1.1 peer on a random port: every request head is recorded and answered with the
/// bytes `respond` returns for it (status line, headers and body), then the connection is closed.
class FakeHttpServer
{
public:
    using Responder = std::function<QByteArray(const QByteArray &head)>;

    explicit FakeHttpServer(Responder respond) : m_respond(std::move(respond))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // A head may come in several pieces; until the blank line is there, the bytes
                    // stay in the buffer for the next readyRead.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const QByteArray head = buffer->left(buffer->indexOf("\r\n\r\n"));
                    buffer->clear();
                    m_requests.append(head);
                    socket->write(m_respond(head));
                    // disconnectFromHost waits until the pending bytes are written, so the reply
                    // is not cut short.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    const QList<QByteArray> &requests() const { return m_requests; }

    static QByteArray answer(int status, const QByteArray &reason, const QList<QByteArray> &headers = {},
                             const QByteArray &body = {})
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        for (const QByteArray &header : headers)
            out += header + "\r\n";
        // The length is taken from the body itself; an empty body announces 0.
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return out;
    }

private:
    QTcpServer m_server;
    Responder m_respond;
    QList<QByteArray> m_requests;
};
