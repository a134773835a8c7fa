/*
 * Measures download speed and latency, first against the Fast service and then, if anything there
 * fails, against Cloudflare. A run fetches a token and a target list, probes the first target for
 * latency, then lets several parallel streams download until the time is up. Bytes are counted as
 * they arrive, and those from the warm-up are subtracted before the rate is calculated. Waiting
 * goes through Race, which joins an event and a time limit into a single wake-up. Failures travel
 * as exceptions up to runSpeedTest(), which decides between the second service and giving up.
 */
#include "settings/SpeedTest.h"

#include "base/Config.h"
#include "base/Logging.h"
#include "base/RequestError.h"
#include "base/Timeouts.h"

#include <QCoroSignal>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

// Takes just the addresses and the fallback token from the configuration; the other fields keep
// the values the struct starts with.
SpeedTestSettings SpeedTestSettings::fromConfig()
{
    const Config &config = Config::instance();
    SpeedTestSettings settings;
    settings.fastWebUrl = config.fastWebUrl;
    settings.fastApiUrl = config.fastApiUrl;
    settings.cloudflareUrl = config.cloudflareSpeedUrl;
    settings.fallbackToken = config.fastFallbackToken;
    return settings;
}

// Converts bytes received after the warm-up into megabits per second with one decimal. For
// example, 12,500,000 bytes with 12,000 ms elapsed and 2,000 ms of warm-up leave a 10,000 ms
// window: 100,000,000 bits over 10 s give 10.0.
double downloadMbps(qint64 transferred, qint64 elapsedMs, qint64 warmUpMs, qint64 minimumWindowMs)
{
    // The lower bound keeps a run that ended during or just after the warm-up from dividing by a
    // tiny or negative time.
    const qint64 windowMs = std::max(elapsedMs - warmUpMs, minimumWindowMs);
    if (windowMs <= 0)
        return 0;
    const double mbps = double(std::max<qint64>(transferred, 0)) * 8 / (double(windowMs) / 1000) / 1e6;
    return std::round(mbps * 10) / 10; // std::round takes halves away from zero
}

namespace {

// Console prefix of the test; messages never carry addresses (the API address holds a token).

/// Names a download of exactly `bytes` bytes on one target.
struct Target
{
    enum class Kind { Fast, Cloudflare };
    Kind kind = Kind::Fast;
    QUrl base;            ///< Fast: the listed target
    QString cloudflare;   ///< Cloudflare: the endpoint without a trailing slash

    // Builds the address for a download of `bytes` bytes; `index` tells requests apart and is used
    // just by the Cloudflare form.
    QUrl url(qint64 bytes, int index) const
    {
        if (kind == Kind::Cloudflare) {
            return QUrl(cloudflare + u"/__down?bytes="_s + QString::number(bytes) + u"&i="_s + QString::number(index));
        }
        QUrl url = base;
        // The range is inclusive, hence the minus one: 1 byte asks for "0-0" and 1000 bytes for
        // "0-999". Just the path changes, so the query of the listed address stays.
        url.setPath(base.path(QUrl::FullyEncoded) + u"/range/0-"_s + QString::number(bytes - 1), QUrl::TolerantMode);
        return url;
    }
};

QString withoutTrailingSlash(QString url)
{
    // A loop, so that several trailing slashes go too.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

int statusOf(const QNetworkReply *reply)
{
    // Yields 0 when no HTTP status has arrived, since an invalid QVariant converts to 0; callers
    // read that as a failed connection.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Deleter for unique_ptr that leaves the destruction to the event loop, as the owner may be going
// away inside a signal of the object.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

/// Ends a request whatever happened to it: aborted when still open (its connection closes), released
/// later because the awaiting coroutine may be running inside one of its signals.
struct ReplyGuard
{
    QNetworkReply *reply;
    ~ReplyGuard()
    {
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};

/// A wait that ends once, by an event or by its time limit. The waiting coroutine only awaits the
/// single `settled` emission, never a signal with a time-out of its own: a signal queued just as the
/// time ran out would otherwise reach an awaiter that is already gone.
struct Race
{
    // Besides carrying the wake-up, this object is the context of the connections made for the
    // race, so they end when it is deleted.
    detail::RaceSignal *signal = new detail::RaceSignal;
    QTimer *timer = new QTimer;
    bool settled = false;
    bool byEvent = false;

    Race()
    {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    ~Race()
    {
        // The last reference may drop inside the timeout or settled() emission, so both objects
        // are deleted later, not here.
        timer->stop();
        timer->deleteLater();
        signal->deleteLater();
    }
    Race(const Race &) = delete;
    Race &operator=(const Race &) = delete;

    void settle(bool event)
    {
        // The first caller wins; an event and a time-out arriving together wake the coroutine
        // once.
        if (settled)
            return;
        // The outcome is stored before the emission, because settled() can resume the waiting
        // coroutine at once and it reads `byEvent`.
        settled = true;
        byEvent = event;
        timer->stop();
        Q_EMIT signal->settled();
    }
    /// A callback for the event side that does nothing once the race is over or gone.
    static std::function<void()> eventOf(const std::shared_ptr<Race> &race)
    {
        // Holds the race weakly, so a callback left behind in a connection does not keep a
        // finished wait alive.
        return [weak = std::weak_ptr<Race>(race)] {
            if (auto race = weak.lock())
                race->settle(true);
        };
    }
    /// Starts the time limit and waits; true when the event came first.
    static QCoro::Task<bool> wait(std::shared_ptr<Race> race, milliseconds limit)
    {
        // An event may have settled the race before anyone waits. The emission is then past, and
        // awaiting it would never resume.
        if (!race->settled) {
            QObject::connect(race->timer, &QTimer::timeout, race->signal, [weak = std::weak_ptr<Race>(race)] {
                if (auto race = weak.lock())
                    race->settle(false);
            });
            // A limit that has already passed becomes 0, which fires on the next turn of the event
            // loop.
            race->timer->start(std::max(milliseconds(0), limit));
            co_await qCoro(race->signal, &detail::RaceSignal::settled);
        }
        co_return race->byEvent;
    }
};

/// Resumes when the reply has finished or, with `headersEnough`, has its status and headers; false
/// when `limit` passed first.
QCoro::Task<bool> replyWithin(QNetworkReply *reply, bool headersEnough, milliseconds limit)
{
    // A reply already far enough along would not emit its signal again, so this is checked before
    // connecting.
    if (reply->isFinished() || (headersEnough && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()))
        co_return true;
    auto race = std::make_shared<Race>();
    QObject::connect(reply, &QNetworkReply::finished, race->signal, Race::eventOf(race));
    if (headersEnough)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, race->signal, Race::eventOf(race));
    co_return co_await Race::wait(race, limit);
}

/// Parallel downloads of one measurement. Everything runs on the event loop; `bytes` and `mark` are
/// plain counters updated between chunks.
class Measurement : public QObject
{
public:
    Measurement(QNetworkAccessManager *manager, QList<Target> targets, const SpeedTestSettings &settings)
        : m_manager(manager)
        , m_targets(std::move(targets))
        , m_settings(settings)
    {
        m_markTimer.setSingleShot(true);
        m_markTimer.setTimerType(Qt::PreciseTimer);
        // Remembers how much had arrived when the warm-up ended. If the run ends earlier, the mark
        // stays 0 and nothing is subtracted.
        QObject::connect(&m_markTimer, &QTimer::timeout, this, [this] { mark = bytes; });
    }

    void start(int streams)
    {
        m_clock.start();
        m_markTimer.start(m_settings.warmUp);
        m_streams.assign(size_t(streams), Stream{});
        // The full count is set before the first stream starts; a stream that ends inside the loop
        // then cannot bring it to zero while others are still to start.
        m_active = streams;
        for (int d = 0; d < streams; ++d)
            next(d);
    }

    int active() const { return m_active; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    bool timeUp() const
    {
        // A download stops once the elapsed time exceeds the duration less one microsecond.
        const qint64 limitUs = std::chrono::duration_cast<std::chrono::microseconds>(m_settings.duration).count() - 1;
        return m_clock.nsecsElapsed() / 1000 > limitUs;
    }

    /// Cancels the warm-up mark and abandons the downloads still running; their connections close.
    void stop()
    {
        m_markTimer.stop();
        // Set before the aborts, because abort() emits finished(), and current() must already
        // refuse it or the stream would be counted as ended or started again.
        m_stopped = true;
        for (Stream &stream : m_streams) {
            if (QNetworkReply *reply = stream.reply) {
                stream.reply = nullptr;
                reply->abort();
                reply->deleteLater();
            }
        }
    }

    qint64 bytes = 0;
    qint64 mark = 0;
    /// Called once every downloader has ended.
    std::function<void()> onAllEnded;

private:
    struct Stream
    {
        int count = 0;
        QPointer<QNetworkReply> reply;
    };

    // Starts the next download of stream `d`, or ends the stream when the time is up. Each stream
    // has one request at a time and repeats until then.
    void next(int d)
    {
        if (m_stopped)
            return;
        if (timeUp()) {
            end(d);
            return;
        }
        Stream &stream = m_streams[size_t(d)];
        // Streams are dealt out to the targets in turn: with 5 targets, stream 6 uses target 1.
        const Target &target = m_targets.at(d % m_targets.size());
        // Gives each stream its own block of numbers: the third request of stream 2 is 2 * 1000 +
        // 2 = 2002. The numbers stay distinct while a stream makes at most 1000 requests.
        QNetworkRequest request(target.url(m_settings.downloadBytes, d * 1000 + stream.count));
        ++stream.count;
        // Qt applies this to a transfer without progress, so a stalled download is aborted and
        // reaches finished() with an error.
        request.setTransferTimeout(int(m_settings.connectTimeout.count()));
        QNetworkReply *reply = m_manager->get(request);
        stream.reply = reply;
        QObject::connect(reply, &QNetworkReply::readyRead, this, [this, d, reply] { drain(d, reply); });
        QObject::connect(reply, &QNetworkReply::finished, this, [this, d, reply] { finished(d, reply); });
    }

    // Tells whether a signal still concerns the running download; signals of a replaced reply or
    // after stop() are ignored.
    bool current(int d, QNetworkReply *reply) const { return !m_stopped && m_streams[size_t(d)].reply == reply; }

    void drain(int d, QNetworkReply *reply)
    {
        if (!current(d, reply))
            return;
        if (statusOf(reply) >= 400)
            return; // an error page: finished() ends this downloader
        char chunk[64 * 1024];
        qint64 n = 0;
        // The data is counted and thrown away, so memory use does not grow with the speed.
        while ((n = reply->read(chunk, sizeof chunk)) > 0)
            bytes += n;
        if (timeUp())
            reply->abort(); // finished() sees the time is up and ends this downloader
    }

    void finished(int d, QNetworkReply *reply)
    {
        reply->deleteLater();
        if (!current(d, reply))
            return;
        // Data may still be buffered when the reply finishes; it is counted before the outcome is
        // judged.
        if (reply->isOpen())
            drain(d, reply);
        m_streams[size_t(d)].reply = nullptr;
        const int status = statusOf(reply);
        // Any failure ends this downloader quietly; only a run without data fails.
        if (timeUp() || status == 0 || status >= 400 || reply->error() != QNetworkReply::NoError)
            end(d);
        else
            next(d);
    }

    void end(int)
    {
        // The last stream to end wakes measure() ahead of its time limit.
        if (--m_active == 0 && onAllEnded)
            onAllEnded();
    }

    QNetworkAccessManager *m_manager;
    QList<Target> m_targets;
    SpeedTestSettings m_settings;
    QElapsedTimer m_clock;
    QTimer m_markTimer;
    std::vector<Stream> m_streams;
    int m_active = 0;
    bool m_stopped = false;
};

/// One run of the test: one HTTP client for every request, closed when the run ends.
class SpeedTestRun
{
public:
    // Creates a trace when the caller passes none, so the steps below can write to it without
    // checking.
    SpeedTestRun(SpeedTestSettings settings, std::shared_ptr<SpeedTestTrace> trace)
        : m_settings(std::move(settings))
        , m_trace(trace ? std::move(trace) : std::make_shared<SpeedTestTrace>())
        , m_manager(new QNetworkAccessManager)
    {
    }

    ~SpeedTestRun()
    {
        // Aborting closes every connection still open; the objects go once control is back in the
        // event loop, since this may run inside one of their signals.
        const auto replies = m_manager->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies) {
            if (!reply->isFinished())
                reply->abort();
        }
        // Also closes idle connections kept for reuse, which belong to no reply any more.
        m_manager->clearConnectionCache();
    }

    SpeedTestTrace &trace() { return *m_trace; }
    // The total grows with the list: 2 streams per target and 5 targets give 10.
    int fastStreams(const QList<Target> &targets) const { return m_settings.streamsPerFastTarget * int(targets.size()); }
    int cloudflareStreams() const { return m_settings.cloudflareStreams; }

    QCoro::Task<QList<Target>> fastTargets()
    {
        const QString token = co_await fastToken();
        m_trace->token = token;
        // The token is percent-encoded so that characters such as "&" cannot change the query.
        const QString text = co_await getText(QUrl(withoutTrailingSlash(m_settings.fastApiUrl)
                                                    + u"/netflix/speedtest/v2?https=true&token="_s
                                                    + QString::fromLatin1(QUrl::toPercentEncoding(token))
                                                    + u"&urlCount="_s + QString::number(maxFastTargets)));
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        // Text that is not JSON gives an empty document, whose missing list is caught by the same
        // check as a wrongly shaped answer.
        const QJsonValue list = document.object().value(u"targets"_s);
        if (!list.isArray())
            throw RequestError(RequestError::Kind::InvalidData, u"the service answered without a target list"_s);
        QList<Target> targets;
        for (const QJsonValue &entry : list.toArray()) {
            // The limit holds even if the service lists more than was asked for.
            if (targets.size() == maxFastTargets)
                break;
            const QUrl url(entry.toObject().value(u"url"_s).toString(), QUrl::StrictMode);
            // Only web addresses: a listed "file:" or "data:" address must not be read from here.
            if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty())
                continue;
            targets.append(Target{Target::Kind::Fast, url, {}});
        }
        if (targets.isEmpty())
            throw RequestError(RequestError::Kind::InvalidData, u"the service has no servers"_s);
        co_return targets;
    }

    QList<Target> cloudflareTargets() const
    {
        return {Target{Target::Kind::Cloudflare, {}, withoutTrailingSlash(m_settings.cloudflareUrl)}};
    }

    // Latency comes first, while no download competes for the line. The downloads then run until
    // the duration is over or all streams have ended, and the counters are turned into the result.
    QCoro::Task<SpeedResult> measure(QList<Target> targets, int streams)
    {
        m_trace->targets = int(targets.size());
        m_trace->streams = streams;
        const Target first = targets.first();
        co_await probe(first, 0); // warms the connection up; its time is not counted
        std::vector<qint64> latencies;
        for (int i = 1; i <= 5; ++i)
            latencies.push_back(co_await probe(first, i));
        std::sort(latencies.begin(), latencies.end());
        // The median of the five probes, so one slow answer does not matter: 18, 20, 21, 25 and 90
        // ms give 21.
        const qint64 latency = latencies[2];

        std::unique_ptr<Measurement, DeleteLater> measurement(new Measurement(m_manager.get(), targets, m_settings));
        auto ended = std::make_shared<Race>();
        // Attached before start(), since streams can already end inside it.
        measurement->onAllEnded = Race::eventOf(ended);
        measurement->start(streams);
        // With no stream left there is nothing to wait for. Otherwise the limit is the rest of the
        // duration, because the clock has been running since start().
        if (measurement->active() > 0)
            co_await Race::wait(ended, m_settings.duration - milliseconds(measurement->elapsedMs()));
        // Read before stop(), so the time spent aborting does not lengthen the window.
        const qint64 elapsedMs = measurement->elapsedMs();
        measurement->stop();

        m_trace->bytes = measurement->bytes;
        m_trace->mark = measurement->mark;
        m_trace->elapsedMs = elapsedMs;
        const qint64 warmUpMs = m_settings.warmUp.count();
        m_trace->windowMs = std::max(elapsedMs - warmUpMs, qint64(m_settings.minimumWindow.count()));
        // Looks at the whole run, warm-up included. Data that arrived just during the warm-up does
        // not fail here but gives a rate of 0.
        if (measurement->bytes == 0)
            throw RequestError(RequestError::Kind::InvalidData, u"sem dados"_s);
        co_return SpeedResult{downloadMbps(measurement->bytes - measurement->mark, elapsedMs, warmUpMs,
                                           m_settings.minimumWindow.count()),
                              int(latency)};
    }

private:
    QNetworkRequest request(const QUrl &url) const
    {
        QNetworkRequest request(url);
        request.setTransferTimeout(int(m_settings.connectTimeout.count()));
        return request;
    }

    // Looks for the token in two steps: the page names a script, and the script contains the
    // token. A missing match or a standard exception on the way leads to the configured fallback,
    // so this step alone does not fail the Fast run.
    QCoro::Task<QString> fastToken()
    {
        try {
            const QString page = co_await getText(QUrl(m_settings.fastWebUrl));
            static const QRegularExpression scriptName(u"app-[a-z0-9]+\\.js"_s);
            const QRegularExpressionMatch script = scriptName.match(page);
            if (script.hasMatch()) {
                QString root = m_settings.fastWebUrl;
                // The script name is appended to the page address, which needs exactly one slash
                // between them.
                if (!root.endsWith(u'/'))
                    root += u'/';
                const QString code = co_await getText(QUrl(root + script.captured(0)));
                static const QRegularExpression tokenPattern(u"token:\"(\\w+)\""_s);
                const QRegularExpressionMatch token = tokenPattern.match(code);
                if (token.hasMatch())
                    co_return token.captured(1);
            }
        } catch (const std::exception &error) {
            qCInfo(lcSpeed).noquote() << u"no token from the page:"_s << QString::fromUtf8(error.what());
        }
        co_return m_settings.fallbackToken;
    }

    QCoro::Task<QString> getText(const QUrl &url)
    {
        QNetworkReply *reply = m_manager->get(request(url));
        // Declared right after the request, so every throw below also aborts and releases the
        // reply.
        ReplyGuard guard{reply};
        // Stops reading at the limit rather than holding whatever the server sends.
        auto tooLarge = std::make_shared<bool>(false);
        // The flag is shared because the callback sets it while the coroutine is suspended.
        // Aborting finishes the reply, which wakes the wait below.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64) {
            if (received > maxSpeedTextBytes && !*tooLarge) {
                *tooLarge = true;
                reply->abort();
            }
        });
        // Headers and body have separate limits, so a slow text does not use up the time allowed
        // for the first answer.
        if (!co_await replyWithin(reply, true, m_settings.headerTimeout))
            throw RequestError(RequestError::Kind::Timeout, u"no answer within the time limit"_s);
        // An announced length over the limit is refused before waiting for the body; without that
        // header the value is 0 and the progress callback does the checking.
        if (!*tooLarge && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxSpeedTextBytes) {
            *tooLarge = true;
            reply->abort();
        }
        const QString tooLargeText = u"the answer is larger than %1 bytes"_s.arg(maxSpeedTextBytes);
        if (*tooLarge)
            throw RequestError(RequestError::Kind::InvalidData, tooLargeText);
        const int status = statusOf(reply);
        if (status == 0)
            throw RequestError(RequestError::Kind::Connection, u"connection failed: %1"_s.arg(int(reply->error())));
        if (status != 200)
            throw RequestError::httpStatus(status);
        if (!co_await replyWithin(reply, false, m_settings.bodyTimeout))
            throw RequestError(RequestError::Kind::Timeout, u"the text did not arrive within the time limit"_s);
        // Checked before the reply's error, as the abort would otherwise be reported as a lost
        // connection.
        if (*tooLarge)
            throw RequestError(RequestError::Kind::InvalidData, tooLargeText);
        if (reply->error() != QNetworkReply::NoError)
            throw RequestError(RequestError::Kind::Connection, u"connection failed while reading: %1"_s.arg(int(reply->error())));
        co_return QString::fromUtf8(reply->readAll()); // malformed sequences become U+FFFD
    }

    // Times one request for a single byte, from sending it until the reply has ended. Unlike
    // getText() it accepts any status below 400.
    QCoro::Task<qint64> probe(const Target &target, int index)
    {
        QElapsedTimer stopwatch;
        stopwatch.start();
        QNetworkReply *reply = m_manager->get(request(target.url(1, index)));
        ReplyGuard guard{reply};
        if (!co_await replyWithin(reply, true, m_settings.headerTimeout))
            throw RequestError(RequestError::Kind::Timeout, u"no answer to the latency probe"_s);
        if (!co_await replyWithin(reply, false, m_settings.bodyTimeout))
            throw RequestError(RequestError::Kind::Timeout, u"the latency probe did not end"_s);
        reply->readAll();
        const int status = statusOf(reply);
        if (status == 0)
            throw RequestError(RequestError::Kind::Connection, u"connection failed: %1"_s.arg(int(reply->error())));
        if (status >= 400)
            throw RequestError::httpStatus(status);
        co_return stopwatch.elapsed();
    }

    SpeedTestSettings m_settings;
    std::shared_ptr<SpeedTestTrace> m_trace;
    std::unique_ptr<QNetworkAccessManager, DeleteLater> m_manager;
};

} // namespace

QCoro::Task<SpeedResult> runSpeedTest(SpeedTestSettings settings, std::shared_ptr<SpeedTestTrace> trace)
{
    // Lives in the coroutine frame, so its destructor closes the connections whichever way the run
    // ends.
    SpeedTestRun run(std::move(settings), std::move(trace));
    // Keeps the reason outside the handler: C++ does not allow co_await inside a catch block, so
    // the second attempt has to come after it.
    QString fastFailure;
    try {
        const QList<Target> targets = co_await run.fastTargets();
        const SpeedResult result = co_await run.measure(targets, run.fastStreams(targets));
        run.trace().service = u"fast"_s;
        co_return result;
    } catch (const std::exception &error) {
        fastFailure = QString::fromUtf8(error.what());
    }
    qCInfo(lcSpeed).noquote() << u"Fast failed, trying Cloudflare:"_s << fastFailure;
    run.trace().fastFailure = fastFailure;
    try {
        // This measurement overwrites the target, stream and byte figures a failed Fast attempt
        // left in the trace; the token and the failure text remain.
        const SpeedResult result = co_await run.measure(run.cloudflareTargets(), run.cloudflareStreams());
        run.trace().service = u"cloudflare"_s;
        co_return result;
    } catch (const std::exception &error) {
        qCWarning(lcSpeed).noquote() << u"erro:"_s << QString::fromUtf8(error.what());
        // With both services failed, the last error goes on to the caller.
        throw;
    }
}
