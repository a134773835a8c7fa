/*
 * Answers the requests of two imitated speed-test services and paces the large download bodies
 * they ask for. A request is matched by path; downloads of both kinds meet in one function that
 * checks size and allowance, then either sends a small body whole or starts a streamer on the
 * socket. Streamers hand themselves to no one: the pacer holds weak pointers to them and, on each
 * timer tick, turns elapsed time into a byte budget that it spends on them in turn. Everything
 * shares that one pacer, so parallel downloads divide a single rate.
 */
#include "SpeedTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Demo {

namespace {

// The tick length sets only how finely bytes are spread. The budget comes from measured time, so a
// late tick grants more bytes rather than losing them, up to the 50 ms cap in tick().
constexpr int kTickMs = 5;
// At most this much may wait in a socket's own buffer: enough to keep loopback busy, little enough
// that the pacer, not the buffer, decides when bytes leave.
constexpr qint64 kSocketBacklog = 256 * 1024;
// Also the length of the shared zero block and the largest body that is sent whole. A single
// socket write must not exceed it, or it would read past the block.
constexpr qint64 kSlice = 16 * 1024;
constexpr int kTargetCount = 5;

// One block serves every write, so a body of many megabytes never exists in memory as a whole.
const QByteArray &zeros()
{
    static const QByteArray block(kSlice, '\0');
    return block;
}

} // namespace

// ---- Pacer ----

RatePacer::RatePacer(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &RatePacer::tick);
    m_clock.start();
}

// NaN, infinite and negative rates become 0, which means no limit. Credit earned at the old rate
// is dropped, so a lower rate takes hold at once.
void RatePacer::setRateMbps(double mbps)
{
    m_rateMbps = std::isfinite(mbps) && mbps > 0 ? mbps : 0;
    m_budget = 0;
}

void RatePacer::add(ByteStreamer *streamer)
{
    m_streamers.append(streamer);
    if (!m_timer.isActive()) {
        // The clock runs on while the timer is stopped. Moving the mark to now keeps the idle time
        // from being credited to the new body.
        m_lastNs = m_clock.nsecsElapsed();
        m_budget = 0;
        m_timer.start();
    }
    // Without a limit this sends the first bytes at once instead of waiting for the timer.
    tick();
}

// Counted afresh rather than taken from the list size, because finished or deleted streamers stay
// listed until the next tick.
int RatePacer::streaming() const
{
    return int(std::count_if(m_streamers.begin(), m_streamers.end(),
                             [](const QPointer<ByteStreamer> &s) { return s && !s->finished(); }));
}

void RatePacer::tick()
{
    // A streamer dies with its socket, which leaves a null pointer here. Once the list is empty
    // the timer stops, and add() starts it again.
    m_streamers.removeIf([](const QPointer<ByteStreamer> &s) { return !s || s->finished(); });
    if (m_streamers.isEmpty()) {
        m_timer.stop();
        return;
    }
    const qint64 now = m_clock.nsecsElapsed();
    const double seconds = double(now - m_lastNs) / 1e9;
    m_lastNs = now;
    const bool limited = m_rateMbps > 0;
    if (limited) {
        // Megabits are decimal: 100 Mbit/s is 12,500,000 bytes a second, so a 5 ms tick earns
        // 62,500 bytes and credit is capped at 625,000.
        const double bytesPerSecond = m_rateMbps * 1e6 / 8;
        // A quiet spell does not turn into a burst later: at most 50 ms of credit.
        m_budget = std::min(m_budget + bytesPerSecond * seconds, bytesPerSecond * 0.05);
    }

    // Round-robin in slices so every connection gets its share of the line.
    bool wrote = true;
    // Ends when the budget falls below one byte or when a full pass writes nothing, as happens
    // once each socket's backlog is full. The second condition is what stops the loop when there
    // is no limit.
    while (wrote && (!limited || m_budget >= 1)) {
        wrote = false;
        const qsizetype count = m_streamers.size();
        for (qsizetype i = 0; i < count && (!limited || m_budget >= 1); ++i) {
            ByteStreamer *s = m_streamers.at((m_next + i) % count);
            // Checked again although the list was just pruned, since a streamer may have sent its
            // last byte in an earlier pass of this same tick.
            if (!s || s->finished())
                continue;
            qint64 slice = std::min(kSlice, s->room());
            if (limited)
                slice = std::min<qint64>(slice, qint64(m_budget));
            if (slice <= 0)
                continue;
            const qint64 written = s->write(slice);
            if (written > 0) {
                wrote = true;
                if (limited)
                    m_budget -= double(written);
            }
        }
        // The next pass starts one streamer further on, so the same connection is not always first
        // when the budget runs out midway. The modulo above also copes with a start index left
        // over from a longer list.
        m_next = count > 0 ? (m_next + 1) % count : 0;
    }
}

// ---- One body ----

ByteStreamer::ByteStreamer(QTcpSocket *socket, qint64 total)
    : QObject(socket)
    , m_socket(socket)
    , m_left(total)
{
    // The header goes out at once and is not charged to the pacer's budget. It promises exactly
    // `total` bytes, the count that m_left then runs down.
    socket->write(Exchange::statusLine(200) + "Content-Type: application/octet-stream\r\nContent-Length: "
                  + QByteArray::number(total) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n");
}

qint64 ByteStreamer::room() const
{
    if (finished())
        return 0;
    // With 200 KiB waiting in the socket there is room for 56 KiB more, or for what is left of the
    // body if that is less. The inner maximum keeps an overfull buffer from giving a negative
    // room.
    return std::min(m_left, std::max<qint64>(0, kSocketBacklog - m_socket->bytesToWrite()));
}

qint64 ByteStreamer::write(qint64 bytes)
{
    // Clamped again so that no caller can exceed the backlog or the promised Content-Length.
    bytes = std::min(bytes, room());
    qint64 done = 0;
    while (done < bytes) {
        const qint64 n = std::min(bytes - done, kSlice);
        const qint64 written = m_socket->write(zeros().constData(), n);
        if (written <= 0)
            break;
        done += written;
    }
    m_left -= done;
    if (m_left <= 0)
        m_socket->disconnectFromHost(); // sends what is buffered, then closes
    return done;
}

// ---- Service ----

SpeedTestService::SpeedTestService(QObject *parent)
    : QObject(parent)
{
}

QJsonObject SpeedTestService::state() const
{
    return QJsonObject{{u"rate_mbps"_s, m_pacer.rateMbps()},
                       {u"fast_downloads"_s, m_fastDownloadsLeft},
                       {u"cloudflare_downloads"_s, m_cloudflareDownloadsLeft},
                       {u"streaming"_s, m_pacer.streaming()}};
}

bool SpeedTestService::configure(const QJsonObject &object, QString *error)
{
    if (object.contains(u"rate_mbps"_s)) {
        // A value that is not a number reads as -1 and is refused. The negated comparison refuses
        // NaN as well.
        const double rate = object.value(u"rate_mbps"_s).toDouble(-1);
        if (!(rate >= 0) || rate > 100000) {
            *error = u"rate_mbps must be a number from 0 (no limit) to 100000"_s;
            return false;
        }
        m_pacer.setRateMbps(rate);
    }
    for (const auto &[key, target] : {std::pair{u"fast_downloads"_s, &m_fastDownloadsLeft},
                                      std::pair{u"cloudflare_downloads"_s, &m_cloudflareDownloadsLeft}}) {
        if (!object.contains(key))
            continue;
        // Strings and fractions such as 1.5 read as -2, which keeps them apart from -1, the valid
        // value for no limit. An absent key leaves its allowance as it was.
        const int downloads = object.value(key).toInt(-2);
        if (downloads < -1) {
            *error = key + u" must be -1 (no limit) or a count"_s;
            return false;
        }
        *target = downloads;
    }
    return true;
}

// True means the exchange has been given an answer, error replies included. False leaves it
// untouched for the caller to deal with.
bool SpeedTestService::handle(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    const QList<QString> &s = r.segments;

    if (r.path == "/fast" || r.path == "/fast/") {
        exchange->send(HttpReply::text(
            "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Speed test (demo)</title>"
            "<link rel=\"stylesheet\" href=\"/fast/style-91ab.css\"></head><body><div id=\"speed-value\">0</div>"
            "<script src=\"/fast/" + scriptName.toByteArray() + "\"></script></body></html>",
            200, "text/html; charset=utf-8"));
        return true;
    }
    if (s.size() == 2 && s[0] == u"fast" && s[1].startsWith(u"app-") && s[1].endsWith(u".js")) {
        if (s[1].toUtf8() != scriptName) {
            exchange->send(HttpReply::notFound());
            return true;
        }
        exchange->send(HttpReply::text("!function(){var e={apiEndpoint:\"api.fast.com/netflix/speedtest/v2\","
                                       "token:\"" + pageToken.toByteArray() + "\",urlCount:5,https:!0};window.cfg=e}();\n",
                                       200, "application/javascript"));
        return true;
    }
    if (r.path == "/netflix/speedtest/v2") {
        const QByteArray token = r.queryValue(u"token").toUtf8();
        if (token != pageToken && token != fallbackToken) {
            exchange->send(HttpReply::message(403, u"invalid token"_s));
            return true;
        }
        // A missing or non-numeric urlCount reads as 0 and becomes 1; 9 becomes 5.
        const int count = std::clamp(r.queryValue(u"urlCount").toInt(), 1, kTargetCount);
        QJsonArray targets;
        for (int k = 0; k < count; ++k) {
            // Both loopback addresses, so the targets do not share one host's connection limit.
            const QString host = (k % 2 == 0 ? u"127.0.0.1:"_s : u"127.0.0.2:"_s) + QString::number(m_port);
            const QString name = u"http://"_s + host + u"/speedtest-cdn/"_s + QString::number(k);
            const QString url = name + u"/speedtest?c=br&n=demo&e=1700000000&t=t"_s + QString::number(k);
            targets.append(QJsonObject{
                {u"name"_s, name},
                {u"url"_s, url},
                {u"location"_s, QJsonObject{{u"city"_s, u"São Paulo"_s}, {u"country"_s, u"BR"_s}}},
            });
        }
        exchange->send(HttpReply::json(QJsonDocument(QJsonObject{
                                                         {u"client"_s, QJsonObject{{u"ip"_s, u"127.0.0.1"_s}}},
                                                         {u"targets"_s, targets},
                                                     })
                                           .toJson(QJsonDocument::Compact)));
        return true;
    }
    // <target>/range/<first>-<last>
    if (s.size() == 5 && s[0] == u"speedtest-cdn" && s[2] == u"speedtest" && s[3] == u"range") {
        // Twelve digits at most keep both numbers well inside qint64, so neither the conversion
        // nor the length sum can overflow.
        static const QRegularExpression range(u"^(\\d{1,12})-(\\d{1,12})$"_s);
        const QRegularExpressionMatch m = range.match(s[4]);
        const qint64 first = m.hasMatch() ? m.captured(1).toLongLong() : -1;
        const qint64 last = m.hasMatch() ? m.captured(2).toLongLong() : -1;
        if (first < 0 || last < first) {
            exchange->send(HttpReply::message(416, u"bad range"_s));
            return true;
        }
        // Both ends are included: 0-0 is a one-byte latency probe, and 0-26214399 is 25 MiB.
        download(exchange, last - first + 1, &m_fastDownloadsLeft);
        return true;
    }
    if (r.path == "/__down") {
        bool ok = false;
        const qint64 bytes = r.queryValue(u"bytes").toLongLong(&ok);
        if (!ok || bytes < 0) {
            exchange->send(HttpReply::message(400, u"bytes must be a whole number"_s));
            return true;
        }
        download(exchange, bytes, &m_cloudflareDownloadsLeft);
        return true;
    }
    return false;
}

// The size is checked before the allowance, so a body refused as too large uses up no download.
// The caller passes the counter of its own service.
void SpeedTestService::download(const ExchangePtr &exchange, qint64 bytes, int *allowance)
{
    if (bytes > maxBodyBytes) {
        exchange->send(HttpReply::message(400, u"at most 256 MiB per request"_s));
        return;
    }
    // Latency probes (one byte) are never counted against the download allowance.
    if (bytes > 1 && *allowance == 0) {
        exchange->send(HttpReply::message(429, u"download allowance used up"_s));
        return;
    }
    // Counted when the answer starts, so a download the client breaks off still counts. At -1 the
    // counter is never touched, which keeps it unlimited.
    if (bytes > 1 && *allowance > 0)
        --*allowance;
    // Up to 16,384 bytes go out as one ordinary reply, past the pacer, so latency probes do not
    // queue behind running downloads. From 16,385 bytes on the body is streamed.
    if (bytes <= kSlice) {
        HttpReply reply = HttpReply::text(QByteArray(bytes, '\0'), 200, "application/octet-stream");
        reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
        exchange->send(std::move(reply));
        return;
    }
    // The callback holds a weak pointer because the pacer belongs to this service and might be
    // gone when the callback runs. The streamer needs no owner here: the socket is its parent.
    QPointer<RatePacer> pacer(&m_pacer);
    exchange->stream([pacer, bytes](QTcpSocket *socket) {
        auto *streamer = new ByteStreamer(socket, bytes);
        if (pacer)
            pacer->add(streamer);
    });
}

} // namespace Demo
