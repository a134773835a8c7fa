/*
 * Turns incoming requests into plain copies and writes the answers, applying a simulated fault to
 * an answer on its way out. HttpRequest::from makes the copy, the HttpReply helpers build replies,
 * and an Exchange ties one request to its socket and fault. Both send and stream pass through
 * afterDelay; deliver then picks the bytes by fault kind, while stream hands the socket to its
 * caller if the fault lets a stream start. Timers and paced writers belong to the socket and end
 * with it. Set onAnswered before send or stream, because without a delay the answer is written
 * before the call returns.
 */
#include "Http.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QTimer>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace Demo {

namespace {

// A status fault can carry a code outside this table; the default keeps the status line well
// formed, so 418 becomes "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Returns -1 for anything that is not a hex digit, which percentDecode uses to leave malformed
// escapes alone.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Sent by the Html fault with status 200, so a client that checks just the status takes this error
// page for a good answer. The accented letters are spelled as UTF-8 bytes to match the declared
// charset.
const QByteArray kHtmlPage =
    "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>502 Bad Gateway</title></head>\n"
    "<body><h1>Erro 502</h1><p>O servidor de origem n\xc3\xa3o respondeu. Tente novamente em instantes.</p>"
    "<hr><address>demo-proxy</address></body></html>\n";

/// Writes a body at about 48 KiB/s, so a client is still reading it when the connection is cut (the
/// demo movie plays at about 12 KiB/s). Lives as a child of the socket and ends with it.
class PacedBody : public QObject
{
public:
    // The first piece goes out from the constructor, without waiting for the first tick. Write the
    // response head before creating this object, or body bytes would precede it.
    PacedBody(QTcpSocket *socket, QByteArray body) : QObject(socket), m_socket(socket), m_body(std::move(body))
    {
        connect(&m_timer, &QTimer::timeout, this, &PacedBody::pump);
        m_timer.start(100);
        pump();
    }

private:
    void pump()
    {
        // Ten pieces a second make 49150 bytes, just under 48 KiB. A 12000-byte body goes out as
        // 4915, 4915 and 2170 bytes, and the fourth call finds nothing left and stops the timer.
        constexpr qsizetype chunk = 4915; // per 100 ms
        if (m_sent >= m_body.size()) {
            m_timer.stop();
            return;
        }
        const qsizetype n = qMin(chunk, m_body.size() - m_sent);
        m_socket->write(m_body.constData() + m_sent, n);
        m_sent += n;
    }

    QTcpSocket *m_socket;
    QByteArray m_body;
    qsizetype m_sent = 0;
    QTimer m_timer;
};

/// Writes spaces for as long as the client reads them: an answer without end. Keeps about 1 MiB
/// queued, so the server's memory stays flat however long it runs.
class EndlessBody : public QObject
{
public:
    explicit EndlessBody(QTcpSocket *socket) : QObject(socket), m_socket(socket), m_chunk(256 * 1024, ' ')
    {
        // Each time the kernel takes some bytes the queue is topped up again, so the client's
        // reading speed sets the pace and no timer is needed.
        connect(socket, &QTcpSocket::bytesWritten, this, &EndlessBody::pump);
        pump();
    }

private:
    void pump()
    {
        // Starting from an empty queue, four chunks of 256 KiB reach the limit and end the loop.
        // Without the state check, a socket that no longer queues data would keep bytesToWrite low
        // and the loop would spin.
        while (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() < 1024 * 1024)
            m_socket->write(m_chunk);
    }

    QTcpSocket *m_socket;
    QByteArray m_chunk;
};

/// Resets the connection `afterMs` from now, whatever is still being written.
void resetLater(QTcpSocket *socket, int afterMs)
{
    // The socket is the timer's context object, so the lambda does not run if the socket is
    // deleted first.
    QTimer::singleShot(afterMs, socket, [socket] {
        // A plain close sends FIN, and a chunked answer cut between two chunks then reads as complete
        // to some clients; no lingering makes the kernel send RST, which no client mistakes.
        if (const qintptr fd = socket->socketDescriptor(); fd >= 0) {
            // Lingering switched on with a timeout of zero. It has to be set before abort(), which
            // closes the descriptor it applies to.
            const linger reset{1, 0};
            ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        socket->abort();
    });
}

/// Ends the answer early the polite way: what was written goes out, then the server closes.
void closeLater(QTcpSocket *socket, int afterMs)
{
    // disconnectFromHost() waits for queued bytes to be written, unlike abort(), which discards
    // them.
    QTimer::singleShot(afterMs, socket, [socket] { socket->disconnectFromHost(); });
}

// Called for Cut and Close; everything other than Close ends in a reset.
void endLater(QTcpSocket *socket, const Fault &fault)
{
    if (fault.kind == FaultKind::Close)
        closeLater(socket, fault.afterMs);
    else
        resetLater(socket, fault.afterMs);
}

} // namespace

// Malformed or cut-off escapes are kept as they are: "%4G" and a trailing "%4" come out unchanged,
// while "a%20b" becomes "a b".
QString percentDecode(QByteArrayView text, bool plusIsSpace)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            bytes.append(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            bytes.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            // Skips the two digits just used; the loop's own increment steps past the percent
            // sign.
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    // Decoding waits until all bytes are collected, because one character may span several
    // escapes: "%C3%A9" is two bytes but a single letter.
    return QString::fromUtf8(bytes);
}

// Everything is copied out of the request, so the result can outlive it. The socket may be null;
// it is needed just for the fallback address in origin.
HttpRequest HttpRequest::from(const QHttpServerRequest &request, const QTcpSocket *socket)
{
    HttpRequest r;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = "GET"; break;
    case QHttpServerRequest::Method::Post: r.method = "POST"; break;
    case QHttpServerRequest::Method::Put: r.method = "PUT"; break;
    case QHttpServerRequest::Method::Delete: r.method = "DELETE"; break;
    case QHttpServerRequest::Method::Head: r.method = "HEAD"; break;
    case QHttpServerRequest::Method::Options: r.method = "OPTIONS"; break;
    case QHttpServerRequest::Method::Patch: r.method = "PATCH"; break;
    default: r.method = "OTHER"; break;
    }
    const QUrl url = request.url();
    r.path = url.path(QUrl::FullyEncoded).toUtf8();
    if (r.path.isEmpty())
        r.path = "/";
    r.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    // The path is split before it is decoded, so an encoded slash stays inside its segment:
    // "/a%2Fb/c" gives "a/b" and "c". Empty pieces from leading, doubled or trailing slashes are
    // dropped.
    for (const QByteArray &segment : r.path.split('/')) {
        if (!segment.isEmpty())
            r.segments.append(percentDecode(segment, false));
    }
    if (!r.rawQuery.isEmpty()) {
        for (const QByteArray &item : r.rawQuery.split('&')) {
            if (item.isEmpty())
                continue;
            // The first "=" separates key from value, so "k=a=b" has the value "a=b". An item
            // without "=" is kept with an empty value, which hasQuery can still find.
            const qsizetype eq = item.indexOf('=');
            const QByteArrayView key = eq < 0 ? QByteArrayView(item) : QByteArrayView(item).first(eq);
            const QByteArrayView value = eq < 0 ? QByteArrayView() : QByteArrayView(item).sliced(eq + 1);
            r.query.append({percentDecode(key, true), percentDecode(value, true)});
        }
    }
    r.headers = request.headers();
    r.body = request.body();
    QByteArray host = r.header("host").trimmed();
    // Only host names and addresses (with a port) are echoed back into absolute addresses.
    bool clean = !host.isEmpty();
    for (char c : std::as_const(host)) {
        if (!(QChar::isLetterOrNumber(uchar(c)) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']'))
            clean = false;
    }
    // Falls back to the local address and port of this connection, which the client has evidently
    // been able to reach.
    if (!clean && socket)
        host = socket->localAddress().toString().toUtf8() + ':' + QByteArray::number(socket->localPort());
    r.origin = "http://" + host;
    return r;
}

// The first match wins when a key is repeated, and keys are case-sensitive. A missing key and an
// empty value both give an empty string; hasQuery tells them apart.
QString HttpRequest::queryValue(QStringView key) const
{
    for (const auto &[k, v] : query) {
        if (k == key)
            return v;
    }
    return {};
}

bool HttpRequest::hasQuery(QStringView key) const
{
    for (const auto &item : query) {
        if (item.first == key)
            return true;
    }
    return false;
}

// Header names compare without regard to case, as HTTP requires. The first match is returned, or
// an empty array when there is none.
QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

QByteArray HttpRequest::target() const
{
    return rawQuery.isEmpty() ? path : path + '?' + rawQuery;
}

// Meant for output such as logs; target() gives the same text unmasked.
QByteArray HttpRequest::redactedTarget() const
{
    QByteArray p = path;
    QList<QByteArray> parts = p.split('/');
    // /live|movie|series/<user>/<password>/<file>
    if (parts.size() >= 5 && (parts[1] == "live" || parts[1] == "movie" || parts[1] == "series")) {
        parts[3] = "***";
        p = parts.join('/');
    }
    if (rawQuery.isEmpty())
        return p;
    QList<QByteArray> items = rawQuery.split('&');
    for (QByteArray &item : items) {
        if (item.startsWith("password="))
            item = "password=***";
    }
    return p + '?' + items.join('&');
}

// The content type is left at the struct's default, application/json.
HttpReply HttpReply::json(QByteArray body, int status)
{
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

HttpReply HttpReply::text(QByteArray body, int status, QByteArray contentType)
{
    HttpReply r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}

// Builds the JSON object by hand and puts a backslash before quotes and backslashes, so a quote in
// the message does not end the string early.
HttpReply HttpReply::message(int status, const QString &message)
{
    QByteArray body = "{\"message\":\"";
    for (const QChar c : message) {
        if (c == u'"' || c == u'\\')
            body.append('\\');
        body.append(QString(c).toUtf8());
    }
    body.append("\"}");
    return json(body, status);
}

HttpReply HttpReply::redirect(QByteArray location, int status)
{
    HttpReply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.headers.emplaceBack("Location", location);
    r.body = "Redirecting\n";
    return r;
}

HttpReply HttpReply::notFound()
{
    return message(404, u"Não encontrado."_s);
}

// Names match in any letter case. An unknown name also returns None, so the caller has to look at
// ok, which must not be null.
FaultKind faultKindFromName(QStringView name, bool *ok)
{
    // "delay" maps to None because a delay is not a kind of its own: it comes from Fault::delayMs
    // and can accompany every kind.
    static const QList<QPair<QString, FaultKind>> table{
        {u"none"_s, FaultKind::None},       {u"delay"_s, FaultKind::None},
        {u"status"_s, FaultKind::Status},   {u"notjson"_s, FaultKind::NotJson},
        {u"html"_s, FaultKind::Html},       {u"truncate"_s, FaultKind::Truncate},
        {u"drop"_s, FaultKind::Drop},       {u"redirectloop"_s, FaultKind::RedirectLoop},
        {u"hang"_s, FaultKind::Hang},       {u"cut"_s, FaultKind::Cut},
        {u"endless"_s, FaultKind::Endless}, {u"close"_s, FaultKind::Close},
        {u"localsegments"_s, FaultKind::LocalSegments},
    };
    for (const auto &[n, k] : table) {
        if (name.compare(n, Qt::CaseInsensitive) == 0) {
            *ok = true;
            return k;
        }
    }
    *ok = false;
    return FaultKind::None;
}

// The reverse of faultKindFromName, except that "delay" comes back as "none". The switch has no
// default, so compilers can warn when a new kind is not handled here.
QString faultKindName(FaultKind kind)
{
    switch (kind) {
    case FaultKind::None: return u"none"_s;
    case FaultKind::Status: return u"status"_s;
    case FaultKind::NotJson: return u"notjson"_s;
    case FaultKind::Html: return u"html"_s;
    case FaultKind::Truncate: return u"truncate"_s;
    case FaultKind::Drop: return u"drop"_s;
    case FaultKind::RedirectLoop: return u"redirectloop"_s;
    case FaultKind::Hang: return u"hang"_s;
    case FaultKind::Cut: return u"cut"_s;
    case FaultKind::Endless: return u"endless"_s;
    case FaultKind::Close: return u"close"_s;
    case FaultKind::LocalSegments: return u"localsegments"_s;
    }
    return u"none"_s;
}

Exchange::Exchange(HttpRequest request, QTcpSocket *socket, Fault fault)
    : m_request(std::move(request))
    , m_socket(socket)
    , m_fault(fault)
{
}

// m_socket is a QPointer and turns null when the socket is deleted, so this can be asked at any
// later time.
bool Exchange::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray Exchange::statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

// Does nothing when the socket is null or no longer connected. The connection is left open
// afterwards.
void Exchange::writeReply(QTcpSocket *socket, const HttpReply &reply, bool headOnly)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head = statusLine(reply.status);
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    // The length of the full body is announced even for a HEAD answer, which then omits the body
    // itself.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (!headOnly && !reply.body.isEmpty())
        socket->write(reply.body);
}

// With no delay, or with the socket already gone, next runs at once inside this call; what it runs
// must therefore check the connection itself.
void Exchange::afterDelay(std::function<void()> next)
{
    if (m_fault.delayMs <= 0 || !m_socket) {
        next();
        return;
    }
    // A timer on the socket: nothing runs once the client has gone and the socket is deleted.
    auto self = shared_from_this();
    QTimer::singleShot(m_fault.delayMs, m_socket.data(), [self, next = std::move(next)] { next(); });
}

void Exchange::send(HttpReply reply)
{
    if (m_done)
        return;
    // Set before the delay starts, so a second send or stream during the wait is ignored instead
    // of producing two answers on one connection.
    m_done = true;
    auto self = shared_from_this();
    afterDelay([self, reply = std::move(reply)]() mutable { self->deliver(std::move(reply)); });
}

void Exchange::stream(std::function<void(QTcpSocket *)> start)
{
    if (m_done)
        return;
    m_done = true;
    auto self = shared_from_this();
    afterDelay([self, start = std::move(start)] {
        if (!self->connected())
            return;
        const FaultKind kind = self->m_fault.kind;
        // These kinds let the real stream run; Cut and Close merely end it after afterMs.
        if (kind == FaultKind::None || kind == FaultKind::Cut || kind == FaultKind::Close) {
            if (self->onAnswered)
                self->onAnswered(200);
            // The countdown is armed before the writer gets the socket, so it runs from the start
            // of the stream.
            if (kind != FaultKind::None)
                endLater(self->m_socket.data(), self->m_fault);
            start(self->m_socket.data());
            return;
        }
        // A fault replaces the stream; "truncate" cuts a short stand-in body.
        HttpReply stand;
        stand.contentType = "video/mp2t";
        // 12032 zero bytes, of which Truncate sends 6016. Kinds such as Status or Html ignore this
        // body and write their own.
        stand.body = QByteArray(188 * 64, '\0');
        self->deliver(std::move(stand));
    });
}

// Writes the answer that the fault kind calls for, then reports its status. A client that has
// already gone gets nothing and is not reported.
void Exchange::deliver(HttpReply reply)
{
    QTcpSocket *socket = m_socket.data();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    const bool head = m_request.method == "HEAD";
    int status = reply.status;
    switch (m_fault.kind) {
    case FaultKind::None:
        writeReply(socket, reply, head);
        break;
    case FaultKind::Status:
        status = m_fault.status;
        writeReply(socket, HttpReply::message(status, u"Erro simulado pelo servidor de demonstração."_s), head);
        break;
    case FaultKind::NotJson:
        status = 200;
        // The text is declared as JSON but starts with prose and stops inside an open array, so a
        // parser fails on it.
        writeReply(socket, HttpReply::json("Isto n\xc3\xa3o \xc3\xa9 JSON: {\"user_info\": [", 200), head);
        break;
    case FaultKind::Html:
        status = 200;
        writeReply(socket, HttpReply::text(kHtmlPage, 200, "text/html; charset=utf-8"), head);
        break;
    case FaultKind::Truncate: {
        QByteArray headBytes = statusLine(reply.status);
        if (!reply.contentType.isEmpty())
            headBytes += "Content-Type: " + reply.contentType + "\r\n";
        // At least one byte is announced, so that an empty reply is incomplete too. For a
        // 1000-byte body the header says 1000 and 500 bytes follow.
        headBytes += "Content-Length: " + QByteArray::number(qMax(reply.body.size(), qsizetype(1))) + "\r\nConnection: close\r\n\r\n";
        socket->write(headBytes);
        socket->write(reply.body.left(reply.body.size() / 2));
        socket->disconnectFromHost(); // sends what was written, then closes
        break;
    }
    case FaultKind::Drop:
        // Zero tells onAnswered that no status line was sent.
        status = 0;
        socket->abort();
        break;
    case FaultKind::RedirectLoop: {
        status = 302;
        // Each hop carries a counter so the addresses differ but never settle.
        QByteArray location = m_request.origin + m_request.path + '?';
        QByteArray query;
        int hop = 0;
        // The old counter is taken out and the other items are kept: "x=1&_hop=3" leads to
        // "x=1&_hop=4", and an address without a query leads to "_hop=1".
        for (const QByteArray &item : m_request.rawQuery.split('&')) {
            if (item.startsWith("_hop="))
                hop = item.mid(5).toInt();
            else if (!item.isEmpty())
                query += (query.isEmpty() ? "" : "&") + item;
        }
        location += query + (query.isEmpty() ? "" : "&") + "_hop=" + QByteArray::number(hop + 1);
        writeReply(socket, HttpReply::redirect(location), head);
        break;
    }
    case FaultKind::Hang:
        status = 0;
        break;
    case FaultKind::Cut:
    case FaultKind::Close: {
        QByteArray headBytes = statusLine(reply.status);
        if (!reply.contentType.isEmpty())
            headBytes += "Content-Type: " + reply.contentType + "\r\n";
        // The full length is announced, so a client can tell that a body ended early. With the
        // default 5000 ms about 240 KiB get through; a shorter body arrives whole before the
        // connection ends.
        headBytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            headBytes += name + ": " + value + "\r\n";
        socket->write(headBytes + "\r\n");
        // Owned by the socket through its parent, so there is nothing to delete here.
        if (!head)
            new PacedBody(socket, reply.body);
        endLater(socket, m_fault);
        break;
    }
    case FaultKind::LocalSegments: {
        // A live playlist (its sequence moves on every 2 s) whose segments name what a player must
        // never open from a network playlist.
        status = 200;
        // Milliseconds divided by 2000 rise by one every two seconds, matching the target duration
        // below. The same segments thus look new on each reload, and with no end marker a player
        // keeps reloading.
        const qint64 sequence = QDateTime::currentMSecsSinceEpoch() / 2000;
        QByteArray playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:"
                              + QByteArray::number(sequence) + '\n';
        for (const QByteArray &segment : std::as_const(m_fault.segments))
            playlist += "#EXTINF:2.000000,\n" + segment + '\n';
        writeReply(socket, HttpReply::text(playlist, 200, "application/vnd.apple.mpegurl"), head);
        break;
    }
    case FaultKind::Endless:
        status = 200;
        // With no Content-Length, "Connection: close" means the body lasts until the connection
        // ends.
        socket->write(statusLine(200) + "Content-Type: " + (reply.contentType.isEmpty() ? QByteArray("application/json") : reply.contentType)
                      + "\r\nConnection: close\r\n\r\n");
        if (!head)
            new EndlessBody(socket);
        break;
    }
    // Truncate, Cut and Close report the reply's own status, since that is what their status line
    // carried.
    if (onAnswered)
        onAnswered(status);
}

} // namespace Demo
