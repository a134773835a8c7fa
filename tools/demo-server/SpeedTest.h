#pragma once

#include "Http.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace Demo {

class ByteStreamer;

/// Shares one download rate among every open speed-test body, like one access line: a token bucket
/// refilled on a short precise timer, handed out round-robin in small slices. A rate of 0 means no
/// limit (bodies go as fast as the sockets drain).
class RatePacer : public QObject
{
    Q_OBJECT
public:
    explicit RatePacer(QObject *parent = nullptr);

    double rateMbps() const { return m_rateMbps; }
    void setRateMbps(double mbps);

    void add(ByteStreamer *streamer);
    /// Bodies still being written (their connections open).
    int streaming() const;

private:
    void tick();

    double m_rateMbps = 0;
    double m_budget = 0; ///< bytes that may be written now
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    QTimer m_timer;
    QList<QPointer<ByteStreamer>> m_streamers;
    qsizetype m_next = 0; ///< round-robin start
};

/// Writes one answer of `total` zero bytes to a socket as the pacer allows, then closes the
/// connection. Lives as a child of the socket and ends with it.
class ByteStreamer : public QObject
{
    Q_OBJECT
public:
    ByteStreamer(QTcpSocket *socket, qint64 total);

    bool finished() const { return m_left <= 0 || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState; }
    /// Bytes the socket can take now without piling up more than a little in its own buffer.
    qint64 room() const;
    /// Writes up to `bytes` of the body; returns how many were written.
    qint64 write(qint64 bytes);

private:
    QTcpSocket *m_socket;
    qint64 m_left;
};

/// The two public speed-test services, imitated on the demo server:
/// - the Fast-style service: a web page naming its script ("/fast/"), the script carrying the API
///   token ("/fast/app-<hex>.js"), the API ("/netflix/speedtest/v2?token=&urlCount=") listing download
///   targets on 127.0.0.1 and 127.0.0.2, and range downloads ("<target path>/range/<a>-<b>");
/// - the Cloudflare-style service: "/__down?bytes=<n>".
/// Download bodies are zeros, paced by one shared RatePacer.
class SpeedTestService : public QObject
{
    Q_OBJECT
public:
    /// The token the demo page hands out; the API also takes the clients' built-in fallback token.
    static constexpr QByteArrayView pageToken = "pelmoxDemoSpeedToken";
    static constexpr QByteArrayView fallbackToken = "ZkR0cWxNbnBYc1RyVmJ3ZUthTHlPdWpo";
    static constexpr QByteArrayView scriptName = "app-5e1d0c.js";
    /// Larger bodies are refused: the clients ask for 25 MiB at a time.
    static constexpr qint64 maxBodyBytes = 256LL * 1024 * 1024;

    explicit SpeedTestService(QObject *parent = nullptr);

    void setPort(quint16 port) { m_port = port; }
    void setRateMbps(double mbps) { m_pacer.setRateMbps(mbps); }

    /// True when the request was one of the service's addresses (and is answered).
    bool handle(const ExchangePtr &exchange);

    /// "/_control/speedtest": GET shows, POST changes {"rate_mbps": n, "fast_downloads": n,
    /// "cloudflare_downloads": n}: the rate, and how many more download bodies each service serves
    /// before it answers 429 (-1 = no limit; latency probes of one byte never count). GET also gives
    /// "streaming", the bodies still being written.
    QJsonObject state() const;
    bool configure(const QJsonObject &object, QString *error);

private:
    void download(const ExchangePtr &exchange, qint64 bytes, int *allowance);

    RatePacer m_pacer;
    quint16 m_port = 0;
    int m_fastDownloadsLeft = -1;
    int m_cloudflareDownloadsLeft = -1;
};

} // namespace Demo
