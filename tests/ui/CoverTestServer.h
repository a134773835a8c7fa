/*
 * Serves generated pictures and error replies to code under test from inside the test's own
 * process. Each connection feeds onData, which collects bytes until a request head is complete,
 * records it, builds the reply and sends it from a timer. All of this runs in the event loop of
 * the server's thread, so the loop must keep turning for replies to arrive. start() has to succeed
 * before url() is called, because the port is not known until then.
 */
#pragma once

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

/// A loopback HTTP/1.1 server for the cover pipeline tests. Paths:
///   /img/<w>x<h>[...]  a PNG of that size          /missing  404
///   /garbage           200 with bytes that are no image   /empty  200 with an empty body
///   /slow/...          like /img/... but answered after `slowMs`
/// It counts requests per path and the most requests it held open at once.
class CoverTestServer : public QObject
{
    Q_OBJECT
public:
    // Read when a request arrives, so a change affects later requests and not replies already
    // waiting.
    int slowMs = 300;
    QHash<QString, int> hits;
    QByteArrayList userAgents;
    int open = 0;
    int peakOpen = 0;

    // Port 0 lets the system choose a free one, so test programs running side by side do not
    // collide.
    bool start() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int total() const
    {
        int sum = 0;
        for (const int n : hits)
            sum += n;
        return sum;
    }

    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(0x23, 0xD3, 0xF6));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    CoverTestServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    void onData(QTcpSocket *socket)
    {
        // A head may arrive in several reads; what came so far is kept per socket until the blank
        // line shows up.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        const QString path = QString::fromLatin1(lines.value(0).split(' ').value(1));
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
        // removes from the value. 11 is the length of "user-agent:".
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("user-agent:"))
                userAgents.append(line.mid(11).trimmed());
        hits[path] += 1;
        ++open;
        peakOpen = qMax(peakOpen, open);

        QByteArray status = "200 OK";
        QByteArray body;
        QString imagePath = path;
        const bool slow = path.startsWith(QStringLiteral("/slow/"));
        // Cuts "/slow" but keeps the next slash: "/slow/img/40x20" becomes "/img/40x20".
        if (slow)
            imagePath = path.mid(5);
        if (imagePath.startsWith(QStringLiteral("/img/"))) {
            // "/img/300x450-a.png" is cut at the dot, then at the dash, and "300x450" is split
            // into its sides. The free text after the dash gives tests distinct addresses for
            // equal pictures.
            const QStringList size = imagePath.mid(5).section(u'.', 0, 0).section(u'-', 0, 0).split(u'x');
            body = png(size.value(0).toInt(), size.value(1).toInt());
        } else if (path == QStringLiteral("/missing")) {
            status = "404 Not Found";
            body = "not here";
        } else if (path == QStringLiteral("/garbage")) {
            body = "this is not a picture at all";
        } else if (path != QStringLiteral("/empty")) {
            status = "404 Not Found";
        }
        const QByteArray response = "HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nContent-Length: "
                                    + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
        // The socket is the timer's context, so a reply due after its deletion is never written to
        // it. Even a delay of 0 waits for the event loop, so quick requests can overlap in the
        // open count.
        QTimer::singleShot(slow ? slowMs : 0, socket, [this, socket, response] {
            socket->write(response);
            --open;
        });
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
