#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

/// One cover to fetch ahead: its address (may be empty) and the width it will be decoded at.
struct CoverRequest
{
    QString url;
    int decodeWidth = 300;
};

/// Covers the user is looking at, or about to, go first; covers fetched ahead for a screen that is
/// not open yet take at most a couple of connections and wait behind every visible one.
enum class CoverPriority { Visible, Background };

/// A decoded cover, or the reason there is none ("capa 404", ...; console only).
struct CoverResult
{
    QImage image;
    QString error;
    bool ok() const { return !image.isNull(); }
};

/// Decodes picture bytes at `decodeWidth` pixels wide, keeping the aspect ratio; never upscales (a
/// narrower picture keeps its own size). Null when the bytes are not a decodable image. Thread-safe.
QImage decodeCoverImage(const QByteArray &bytes, int decodeWidth);

/// Every network picture of the interface goes through here: the memory image cache first, then the
/// cover file cache ("capas" in the application data directory, one file per address, the bytes as
/// downloaded), then a download with the browser User-Agent and a 20-second limit. Decoding and file
/// work run on a small worker pool; everything else, including the callbacks, on the UI thread.
///
/// Connections: Qt 6.4's QNetworkAccessManager opens at most 6 HTTP/1.1 connections per host and port
/// (not configurable before Qt 6.5), so two managers are used and at most 12 downloads run at once per
/// host; later ones wait in line, and a waiting request that nobody wants any more (its poster scrolled
/// away) is dropped before it starts. Idle connections close after 60 seconds.
class CoverPipeline : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const CoverResult &)>;

    static constexpr int maxConnectionsPerHost = 12;
    static constexpr int connectionsPerManager = 6;
    static constexpr int managerCount = maxConnectionsPerHost / connectionsPerManager;
    static constexpr int backgroundConnectionsPerHost = 2;
    static constexpr std::chrono::seconds downloadLimit{20};
    /// Covers are a few hundred kilobytes; a server sending more than this is not sending a cover.
    static constexpr qint64 maxCoverBytes = 32 * 1024 * 1024;
    /// Larger pictures are refused before decoding: their pixels alone would take hundreds of megabytes.
    static constexpr int maxImageSide = 8192;
    static constexpr int idleConnectionSeconds = 60;
    static constexpr int warmUpBatchSize = 6;
    static constexpr std::chrono::milliseconds defaultWarmUpLimit{2500};

    static CoverPipeline &instance();

    /// Whether an address can be loaded at all: only addresses starting with "http" are requested.
    static bool isLoadable(const QString &url);
    /// The memory image cache key of a cover at a decode width.
    static QString memoryKey(const QString &url, int decodeWidth);

    /// The "capas" folder, located (and created) once per process; empty when it cannot be created.
    QString coversDirectory();
    /// Where the bytes of `url` are kept (empty without a covers folder).
    QString coverFilePath(const QString &url);

    /// The decoded picture when it is in memory already (address rewritten by tmdbImageForWidth).
    QImage cached(const QString &url, int decodeWidth) const;

    /// Starts (or joins) loading `url` decoded at `decodeWidth`; `done` runs once on the UI thread unless
    /// the returned ticket is cancelled first. The address goes through tmdbImageForWidth. A
    /// non-loadable address fails at once (still delivered through `done`, asynchronously).
    quint64 request(const QString &url, int decodeWidth, Callback done,
                    CoverPriority priority = CoverPriority::Visible);
    /// Drops interest in a request; its callback will not run.
    void cancel(quint64 ticket);

    /// The same as a coroutine that is never cancelled.
    QCoro::Task<CoverResult> load(QString url, int decodeWidth, CoverPriority priority = CoverPriority::Visible);

    /// Fetches covers ahead into the memory image cache: the pairs whose address starts with "http", in
    /// batches of 6 at once (each batch awaited before the next), until all are loaded, `limit` passes,
    /// or `context` (when given) is destroyed. Never fails; what is still downloading at the limit keeps
    /// filling the caches in the background.
    QCoro::Task<void> warmUp(QList<CoverRequest> pairs, std::chrono::milliseconds limit = defaultWarmUpLimit,
                             QPointer<QObject> context = {}, CoverPriority priority = CoverPriority::Visible);

    /// Keeps the covers folder under `limitBytes`, half a minute from now, every hour and whenever
    /// a quarter of the limit has been written since the last trim (a long scroll through a large
    /// catalog writes far more than the limit within the hour), on the pipeline's worker threads.
    void startCacheTrim(qint64 limitBytes);

    /// Downloads in flight to `host` right now (for tests and benchmarks).
    int activeDownloads(const QString &host) const;
    /// Background downloads in flight to `host` right now.
    int activeBackgroundDownloads(const QString &host) const;
    /// The highest number of downloads in flight to one host seen so far.
    int peakDownloads() const { return m_peakDownloads; }

    /// Forgets the covers folder, the memory cache and the counters (tests only; call with no load
    /// running).
    void resetForTests();

Q_SIGNALS:
    /// A trim of the covers folder ended.
    void cacheTrimmed();

private:
    struct Job
    {
        QString url;
        int decodeWidth = 0;
        QList<quint64> tickets;
    };
    struct Ticket
    {
        QString key;
        Callback done;
        CoverPriority priority = CoverPriority::Visible;
    };
    struct Slot
    {
        int manager = -1; // -1: nobody wants the cover any more
        bool background = false;
    };
    struct SlotWaiter;
    struct Host
    {
        std::array<int, managerCount> active{};
        int background = 0;
        QList<std::shared_ptr<SlotWaiter>> waiting;
    };
    struct Download
    {
        int status = 0;
        QByteArray body;
        QString transportError;
    };

    CoverPipeline();
    QCoro::Task<void> run(QString key);
    QCoro::Task<Slot> acquireConnection(QString host, QString key);
    void releaseConnection(const QString &host, Slot slot);
    /// Hands free connections of `host` to its waiting requests: visible ones first, in order.
    void dispatch(const QString &host);
    int freeManager(const Host &host) const;
    bool visible(const QString &key) const;
    QCoro::Task<Download> fetch(int manager, QString url);
    bool wanted(const QString &key) const;
    void finish(const QString &key, const CoverResult &result);
    void trimCache();
    void noteWritten(qint64 bytes);
    QCoro::Task<void> warmUpBatches(QList<CoverRequest> pairs, QPointer<QObject> context, bool bound,
                                    std::shared_ptr<bool> stopped, CoverPriority priority);

    std::array<QNetworkAccessManager *, managerCount> m_managers{};
    QThreadPool m_pool;
    QHash<QString, Job> m_jobs;
    QHash<quint64, Ticket> m_tickets;
    QHash<QString, Host> m_hosts;
    quint64 m_nextTicket = 1;
    int m_peakDownloads = 0;
    QTimer m_trimTimer;
    qint64 m_trimLimit = 0; ///< 0: no trim started
    qint64 m_writtenSinceTrim = 0;
    bool m_trimRunning = false;
    bool m_directoryResolved = false;
    QString m_directory;
};
