#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <functional>
#include <memory>

class QHttpServerRequest;

namespace Demo {

/// A copy of what a handler needs from an incoming request (Qt's request object only lives during
/// the synchronous part of the handling, and several answers are sent later).
struct HttpRequest
{
    QByteArray method;                         ///< "GET", "POST", ...
    QByteArray path;                           ///< percent-encoded path, e.g. "/live/demo/demo/1001.ts"
    QList<QString> segments;                   ///< decoded path segments, without the empty first one
    QList<QPair<QString, QString>> query;      ///< decoded query items ("+" read as a space)
    QByteArray rawQuery;                       ///< query as received, without "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray origin; ///< "http://" + the Host the client used (absolute addresses point back there)

    static HttpRequest from(const QHttpServerRequest &request, const QTcpSocket *socket);

    QString queryValue(QStringView key) const;
    bool hasQuery(QStringView key) const;
    QByteArray header(QByteArrayView name) const;
    /// path + "?" + query as received.
    QByteArray target() const;
    /// Path and query with the password of player-API and stream addresses replaced by "***".
    QByteArray redactedTarget() const;
};

struct HttpReply
{
    int status = 200;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpReply json(QByteArray body, int status = 200);
    static HttpReply text(QByteArray body, int status = 200, QByteArray contentType = "text/plain; charset=utf-8");
    static HttpReply message(int status, const QString &message);
    static HttpReply redirect(QByteArray location, int status = 302);
    static HttpReply notFound();
};

/// What a fault does to one answer.
enum class FaultKind {
    None,         ///< only the delay (if any)
    Status,       ///< the given status with a small JSON body
    NotJson,      ///< 200 with a body that is not JSON (declared as JSON)
    Html,         ///< 200 with an HTML error page
    Truncate,     ///< the full Content-Length is announced, half the body is sent, then the connection closes
    Drop,         ///< the connection is closed without an answer
    RedirectLoop, ///< 302 to the same address, forever
    Hang,         ///< no answer at all; the connection stays open until the client gives up
    Cut,          ///< the answer starts as usual (a file's body paced), and the connection is reset after `afterMs`
    Endless,      ///< 200 with no length, then a body that never ends (spaces, as fast as the client reads)
    Close,        ///< like Cut, but the server closes the connection cleanly after `afterMs` (a stream it ends)
    LocalSegments, ///< 200 with a live HLS playlist whose segments are `segments` (local files, devices)
};

struct Fault
{
    FaultKind kind = FaultKind::None;
    int status = 500;
    int delayMs = 0;
    int afterMs = 5000; ///< Cut, Close: how long the answer flows before the connection is reset
    QList<QByteArray> segments; ///< LocalSegments: the segment addresses, written as they are
    bool active() const { return kind != FaultKind::None || delayMs > 0; }
};

FaultKind faultKindFromName(QStringView name, bool *ok);
QString faultKindName(FaultKind kind);

/// One request being answered. Handlers call `send` (now or later) or `stream` exactly once; the
/// fault chosen for the request is applied on the way out.
class Exchange : public std::enable_shared_from_this<Exchange>
{
public:
    Exchange(HttpRequest request, QTcpSocket *socket, Fault fault);

    const HttpRequest &request() const { return m_request; }
    QTcpSocket *socket() const { return m_socket.data(); }
    bool connected() const;

    void send(HttpReply reply);
    /// For answers written over time (live streams): `start` gets the socket once the fault's delay
    /// has passed, unless the fault replaces the answer.
    void stream(std::function<void(QTcpSocket *)> start);
    /// Called with the status written, for the request log.
    std::function<void(int status)> onAnswered;

    /// Writes a complete answer to a socket (no fault handling).
    static void writeReply(QTcpSocket *socket, const HttpReply &reply, bool headOnly = false);
    static QByteArray statusLine(int status);

private:
    void deliver(HttpReply reply);
    void afterDelay(std::function<void()> next);

    HttpRequest m_request;
    QPointer<QTcpSocket> m_socket;
    Fault m_fault;
    bool m_done = false;
};

using ExchangePtr = std::shared_ptr<Exchange>;

/// Percent-decodes a path segment or query component; "+" becomes a space when `plusIsSpace`.
QString percentDecode(QByteArrayView text, bool plusIsSpace);

} // namespace Demo
