/*
 * Turns a cover address into a decoded picture by trying the memory cache, then the file cache,
 * then the network. Each request gets a ticket; tickets for the same address and width share one
 * job, whose coroutine goes through the stages and answers them together. Downloads queue per host
 * for a limited number of connections, and covers on screen go before those fetched ahead. File
 * work and decoding run on a small thread pool. Tickets, jobs and host counts have no lock, so
 * they must be used only from the thread the pipeline lives in.
 */
#include "ui/CoverPipeline.h"

#include "base/BrowserUserAgent.h"
#include "base/HttpFetch.h"
#include "base/Logging.h"
#include "base/Timeouts.h"
#include "storage/AppDataDir.h"
#include "ui/CoverCacheTrim.h"
#include "ui/CoverNaming.h"
#include "ui/MemoryImageCache.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>

using namespace Qt::StringLiterals;

// One download's place in a host's line. The line, the waiting coroutine and the timer that wakes
// it share ownership, so it lasts until the last of them lets go. A slot whose manager is still
// negative on waking means no connection was given.
struct CoverPipeline::SlotWaiter
{
    detail::RaceSignal signal;
    QString key;
    Slot slot;
};

namespace {

// Missing sends the job on to the network, while Undecodable ends it with an error and has the
// file deleted, so a later request downloads the cover again.
struct FileRead
{
    enum Kind { Missing, Decoded, Undecodable } kind = Missing;
    QImage image;
};

FileRead readCoverFile(const QString &path, int decodeWidth)
{
    FileRead result;
    if (path.isEmpty())
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return result; // an empty file is fetched again
    result.image = decodeCoverImage(bytes, decodeWidth);
    result.kind = result.image.isNull() ? FileRead::Undecodable : FileRead::Decoded;
    if (result.kind == FileRead::Decoded)
        CoverCacheTrim::touch(path); // the cache trim removes the files used longest ago first
    return result;
}

void writeCoverFile(const QString &path, const QByteArray &bytes)
{
    // Owner-only like every file in the data folder.
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // The bytes go to a temporary file that replaces the target on commit, so a reader never meets
    // a half-written cover, and a failed write leaves an earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(ownerOnly);
    file.write(bytes);
    if (file.commit())
        QFile::setPermissions(path, ownerOnly);
}

// Names the line a download waits in. The default port is filled in, so an https address with port
// 443 written out and one without it count against the same limit.
QString hostOf(const QString &url)
{
    const QUrl parsed(url);
    return parsed.host() + u':' + QString::number(parsed.port(parsed.scheme() == u"https"_s ? 443 : 80));
}

} // namespace

QImage decodeCoverImage(const QByteArray &bytes, int decodeWidth)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size comes from the image header, so an oversized picture is refused before its pixels
    // take up memory. A format that cannot tell its size gives an invalid one, which passes this
    // check and is scaled after decoding instead.
    const QSize natural = reader.size();
    if (natural.width() > CoverPipeline::maxImageSide || natural.height() > CoverPipeline::maxImageSide) {
        qCWarning(lcCovers).noquote() << u"an image of %1 × %2 pixels was not decoded (more than %3 a side)"_s.arg(
            natural.width()).arg(natural.height()).arg(CoverPipeline::maxImageSide);
        return {};
    }
    if (natural.isValid() && decodeWidth > 0 && natural.width() > decodeWidth) {
        // A picture of 1000 × 1500 at width 300 gets height 450. The lower bound matters for very
        // flat ones: 2000 × 2 would round to height 0.
        const int height = qMax(1, qRound(qreal(natural.height()) * decodeWidth / natural.width()));
        reader.setScaledSize(QSize(decodeWidth, height));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (decodeWidth > 0 && image.width() > decodeWidth) // a reader that ignored the scaled size
        image = image.scaledToWidth(decodeWidth, Qt::SmoothTransformation);
    // The formats the scene graph uploads without converting.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return image;
}

CoverPipeline &CoverPipeline::instance()
{
    static CoverPipeline *pipeline = new CoverPipeline; // lives for the process, like its connections
    return *pipeline;
}

CoverPipeline::CoverPipeline()
{
    for (auto &manager : m_managers) {
        manager = new QNetworkAccessManager(this);
        // fetch() reads the reply after it has finished and then deletes it itself.
        manager->setAutoDeleteReplies(false);
    }
    m_pool.setMaxThreadCount(2);
}

bool CoverPipeline::isLoadable(const QString &url)
{
    return url.startsWith(u"http"_s);
}

QString CoverPipeline::memoryKey(const QString &url, int decodeWidth)
{
    return url + u'@' + QString::number(decodeWidth);
}

QString CoverPipeline::coversDirectory()
{
    // The outcome is remembered even when it is a failure. An empty directory then switches the
    // file cache off, and covers still come from memory or the network.
    if (!m_directoryResolved) {
        m_directoryResolved = true;
        const QString data = AppDataDir::path();
        if (!data.isEmpty()) {
            const QString dir = data + u"/capas"_s;
            if (QDir().mkpath(dir)) {
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                m_directory = dir;
            }
        }
    }
    return m_directory;
}

QString CoverPipeline::coverFilePath(const QString &url)
{
    const QString dir = coversDirectory();
    return dir.isEmpty() ? QString() : dir + u'/' + coverFileName(url);
}

QImage CoverPipeline::cached(const QString &url, int decodeWidth) const
{
    if (!isLoadable(url))
        return {};
    // Must rewrite the address and build the key exactly as request() does, or pictures stored by
    // a job would not be found here.
    return MemoryImageCache::instance().find(memoryKey(tmdbImageForWidth(url, decodeWidth), decodeWidth));
}

quint64 CoverPipeline::request(const QString &url, int decodeWidth, Callback done, CoverPriority priority)
{
    const quint64 ticket = m_nextTicket++;
    const QString address = tmdbImageForWidth(url, decodeWidth);
    const QString key = memoryKey(address, decodeWidth);
    // Registered before any path can answer, because each answer looks the callback up by its
    // ticket.
    m_tickets.insert(ticket, Ticket{key, std::move(done), priority});

    if (!isLoadable(address)) {
        QTimer::singleShot(0, this, [this, ticket] {
            // After a cancel, take() gives an empty ticket without a callback, so the posted
            // answer goes nowhere. The memory hit below relies on the same rule.
            const Ticket t = m_tickets.take(ticket);
            if (t.done)
                t.done(CoverResult{{}, u"capa: not an http address"_s});
        });
        return ticket;
    }
    if (const QImage hit = MemoryImageCache::instance().find(key); !hit.isNull()) {
        // Posted rather than called, so the caller has its ticket before the answer arrives.
        QTimer::singleShot(0, this, [this, ticket, hit] {
            const Ticket t = m_tickets.take(ticket);
            if (t.done)
                t.done(CoverResult{hit, {}});
        });
        return ticket;
    }

    auto it = m_jobs.find(key);
    if (it != m_jobs.end()) {
        it->tickets.append(ticket);
        // A cover fetched ahead that is now on screen may be waiting behind the background limit.
        if (priority == CoverPriority::Visible)
            dispatch(hostOf(address));
        return ticket;
    }
    // The job must be in the table before run() starts, as run() reads the address and width from
    // there.
    m_jobs.insert(key, Job{address, decodeWidth, {ticket}});
    run(key);
    return ticket;
}

// Withdraws one ticket and drops its callback; unknown or already answered tickets are ignored.
// The job itself goes on: without tickets it stops before downloading or leaves the line at the
// next dispatch, but a transfer already under way is completed and cached.
void CoverPipeline::cancel(quint64 ticket)
{
    const auto t = m_tickets.constFind(ticket);
    if (t == m_tickets.cend())
        return;
    const QString key = t->key;
    m_tickets.erase(t);
    if (auto job = m_jobs.find(key); job != m_jobs.end())
        job->tickets.removeOne(ticket);
}

bool CoverPipeline::wanted(const QString &key) const
{
    const auto job = m_jobs.constFind(key);
    return job != m_jobs.cend() && !job->tickets.isEmpty();
}

// Worked out from the current tickets each time, so a job waiting in the background moves up as
// soon as an on-screen request joins it, and falls back when that one is cancelled.
bool CoverPipeline::visible(const QString &key) const
{
    const auto job = m_jobs.constFind(key);
    if (job == m_jobs.cend())
        return false;
    return std::any_of(job->tickets.cbegin(), job->tickets.cend(), [this](quint64 ticket) {
        const auto t = m_tickets.constFind(ticket);
        return t != m_tickets.cend() && t->priority == CoverPriority::Visible;
    });
}

void CoverPipeline::finish(const QString &key, const CoverResult &result)
{
    // Taken out before the callbacks run, so a callback asking for the same cover starts a new job
    // instead of joining one that is over. Tickets are taken one by one for a similar reason: a
    // callback may cancel a later one, which is then skipped.
    const Job job = m_jobs.take(key);
    if (!result.ok() && !result.error.isEmpty())
        qCInfo(lcCovers).noquote() << u"failed:"_s << result.error;
    for (const quint64 ticket : job.tickets) {
        const Ticket t = m_tickets.take(ticket);
        if (t.done)
            t.done(result);
    }
}

QCoro::Task<void> CoverPipeline::run(QString key)
{
    // A copy, since the table can change during the waits below and a reference into it would not
    // survive that.
    const Job job = m_jobs.value(key);
    const QString path = coverFilePath(job.url);
    const int width = job.decodeWidth;

    const FileRead fromFile = co_await QtConcurrent::run(&m_pool, &readCoverFile, path, width);
    if (fromFile.kind == FileRead::Decoded) {
        // Cached before the callbacks run, so a request made from one of them finds the picture in
        // memory.
        MemoryImageCache::instance().insert(key, fromFile.image);
        finish(key, CoverResult{fromFile.image, {}});
        co_return;
    }
    if (fromFile.kind == FileRead::Undecodable) {
        (void)QtConcurrent::run(&m_pool, [path] { QFile::remove(path); }); // nothing waits for the removal
        finish(key, CoverResult{{}, u"capa: not a decodable image"_s});
        co_return;
    }

    // The tickets may have been cancelled during the file read. An empty result carries no error
    // text, so finish() removes the job without logging a failure.
    if (!wanted(key)) {
        finish(key, CoverResult{});
        co_return;
    }
    const QString host = hostOf(job.url);
    const Slot slot = co_await acquireConnection(host, key);
    if (slot.manager < 0) {
        finish(key, CoverResult{}); // nobody wants it any more
        co_return;
    }
    const Download download = co_await fetch(slot.manager, job.url);
    // Given back before writing and decoding, so the next cover in line does not wait for this
    // one's processing.
    releaseConnection(host, slot);

    if (download.status != 200 || download.body.isEmpty()) {
        // An HTTP status takes precedence over the transport error: a 404 gives "capa 404", while
        // a transfer that timed out without any status gives "capa timed out".
        const QString error = download.status > 0 || download.transportError.isEmpty()
                                  ? u"capa "_s + QString::number(download.status)
                                  : u"capa "_s + download.transportError;
        finish(key, CoverResult{{}, error});
        co_return;
    }

    QFuture<void> written;
    if (!path.isEmpty()) {
        // A future takes one continuation: the count comes first, a removal below chains after it.
        written = QtConcurrent::run(&m_pool, &writeCoverFile, path, download.body)
                      .then(this, [this, bytes = download.body.size()] { noteWritten(bytes); });
    }
    const QImage image = co_await QtConcurrent::run(&m_pool, &decodeCoverImage, download.body, width);
    if (image.isNull()) {
        if (!path.isEmpty()) {
            // Removed after the write lands, so the bad bytes never stay behind.
            written.then(&m_pool, [path] { QFile::remove(path); });
        }
        finish(key, CoverResult{{}, u"capa: not a decodable image"_s});
        co_return;
    }
    MemoryImageCache::instance().insert(key, image);
    finish(key, CoverResult{image, {}});
}

// Picks the first manager with room, so one fills up before the next is used. Each manager keeps
// its own connections, which makes the limit per host managerCount times connectionsPerManager. -1
// means the host is full.
int CoverPipeline::freeManager(const Host &host) const
{
    for (int m = 0; m < managerCount; ++m) {
        if (host.active[m] < connectionsPerManager)
            return m;
    }
    return -1;
}

QCoro::Task<CoverPipeline::Slot> CoverPipeline::acquireConnection(QString host, QString key)
{
    auto waiter = std::make_shared<SlotWaiter>();
    waiter->key = key;
    m_hosts[host].waiting.append(waiter);
    dispatch(host);
    // dispatch() may have filled the slot already, and then there is nothing to wait for.
    // Otherwise the wake-up comes from a posted timer, so it cannot fire before this wait has
    // begun.
    if (waiter->slot.manager < 0)
        co_await qCoro(&waiter->signal, &detail::RaceSignal::settled);
    co_return waiter->slot;
}

void CoverPipeline::releaseConnection(const QString &host, Slot slot)
{
    Host &h = m_hosts[host];
    --h.active[slot.manager];
    // Goes by how the connection was granted, not by the cover's present priority. A cover that
    // came on screen during its download must still give back its background share, or the count
    // would drift.
    if (slot.background)
        --h.background;
    dispatch(host);
}

void CoverPipeline::dispatch(const QString &host)
{
    Host &h = m_hosts[host];
    // Requests nobody wants any more leave the line without a connection.
    for (qsizetype i = 0; i < h.waiting.size();) {
        if (wanted(h.waiting.at(i)->key)) {
            ++i;
            continue;
        }
        std::shared_ptr<SlotWaiter> gone = h.waiting.takeAt(i);
        QTimer::singleShot(0, &gone->signal, [gone] { Q_EMIT gone->signal.settled(); });
    }
    // The first pass serves covers on screen, the second those fetched ahead, which therefore get
    // only connections the first pass left over. Each pass keeps the order of arrival.
    for (const bool background : {false, true}) {
        for (qsizetype i = 0; i < h.waiting.size();) {
            const int manager = freeManager(h);
            // Ends both passes at once: with no free connection nothing can start, and the
            // background limit is checked only in the last pass.
            if (manager < 0 || (background && h.background >= backgroundConnectionsPerHost))
                return;
            std::shared_ptr<SlotWaiter> next = h.waiting.at(i);
            if (visible(next->key) == background) {
                ++i;
                continue;
            }
            // The index stays where it is, because the next waiter moves into this position.
            h.waiting.removeAt(i);
            ++h.active[manager];
            if (background)
                ++h.background;
            next->slot = Slot{manager, background};
            m_peakDownloads = qMax(m_peakDownloads, activeDownloads(host));
            // Resumed from the event loop, not from inside this bookkeeping.
            QTimer::singleShot(0, &next->signal, [next] { Q_EMIT next->signal.settled(); });
        }
    }
}

QCoro::Task<CoverPipeline::Download> CoverPipeline::fetch(int manager, QString url)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("User-Agent", browserUserAgent());
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, idleConnectionSeconds);
    QNetworkReply *reply = m_managers[manager]->get(request);
    // A limit on the whole transfer; aborting also frees the connection for the next cover.
    QTimer::singleShot(downloadLimit, reply, [reply] { reply->abort(); });
    const auto tooLarge = HttpFetch::limitAnswerSize(reply, maxCoverBytes, u"capa"_s);
    co_await reply;
    Download result;
    if (*tooLarge) {
        result.transportError = u"larger than %1 bytes"_s.arg(maxCoverBytes);
        reply->deleteLater();
        co_return result;
    }
    // Stays 0 when no HTTP answer came, and that is the case in which the transport error is
    // reported.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError || result.status > 0)
        result.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError && result.status == 0)
        result.transportError = reply->error() == QNetworkReply::OperationCanceledError ? u"timed out"_s
                                                                                       : reply->errorString();
    reply->deleteLater();
    co_return result;
}

QCoro::Task<CoverResult> CoverPipeline::load(QString url, int decodeWidth, CoverPriority priority)
{
    // Turns the callback of request() into something a coroutine can await. All three objects are
    // shared with the callback, so they stay valid whichever side finishes last.
    auto signal = std::make_shared<detail::RaceSignal>();
    auto result = std::make_shared<CoverResult>();
    auto settled = std::make_shared<bool>(false);
    request(url, decodeWidth, [signal, result, settled](const CoverResult &r) {
        *result = r;
        *settled = true;
        Q_EMIT signal->settled();
    }, priority);
    // An answer given before this point has already emitted its signal, and waiting for it now
    // would never end.
    if (!*settled)
        co_await qCoro(signal.get(), &detail::RaceSignal::settled);
    co_return *result;
}

QCoro::Task<void> CoverPipeline::warmUpBatches(QList<CoverRequest> pairs, QPointer<QObject> context, bool bound,
                                               std::shared_ptr<bool> stopped, CoverPriority priority)
{
    // Filtered first, so addresses that cannot be loaded take no places in a batch.
    QList<CoverRequest> loadable;
    for (const CoverRequest &pair : pairs)
        if (isLoadable(pair.url))
            loadable.append(pair);
    for (qsizetype start = 0; start < loadable.size(); start += warmUpBatchSize) {
        if (*stopped || (bound && context.isNull()))
            co_return;
        std::vector<QCoro::Task<CoverResult>> batch;
        // QCoro tasks start when they are created, so the whole batch loads side by side. Awaiting
        // them in turn then lasts as long as the slowest, and only afterwards does the next batch
        // begin.
        for (qsizetype i = start; i < qMin(start + warmUpBatchSize, loadable.size()); ++i)
            batch.push_back(load(loadable.at(i).url, loadable.at(i).decodeWidth, priority));
        for (auto &task : batch)
            co_await task; // failures are simply not in the cache afterwards
    }
}

QCoro::Task<void> CoverPipeline::warmUp(QList<CoverRequest> pairs, std::chrono::milliseconds limit,
                                        QPointer<QObject> context, CoverPriority priority)
{
    auto stopped = std::make_shared<bool>(false);
    // Noted before the wait, because afterwards a null pointer could mean either that no context
    // was given or that it is gone.
    const bool bound = !context.isNull();
    co_await withTimeout(warmUpBatches(std::move(pairs), context, bound, stopped, priority), limit);
    *stopped = true; // no further batch starts after the limit
}

void CoverPipeline::startCacheTrim(qint64 limitBytes)
{
    if (coversDirectory().isEmpty())
        return;
    // At least 1, because 0 is the value that stands for trimming switched off.
    m_trimLimit = std::max<qint64>(limitBytes, 1);
    m_writtenSinceTrim = 0;
    // Drops the connection of an earlier call, so calling again with a new limit does not trim
    // twice an hour.
    m_trimTimer.disconnect();
    connect(&m_trimTimer, &QTimer::timeout, this, &CoverPipeline::trimCache);
    m_trimTimer.start(std::chrono::hours(1));
    // Soon after start-up, once the first screens have their covers.
    QTimer::singleShot(std::chrono::seconds(30), this, &CoverPipeline::trimCache);
}

// Starts a trim once a quarter of the limit has been written since the last one: with 1024 MiB,
// after 256 MiB. Between trims the folder may therefore grow past its limit.
void CoverPipeline::noteWritten(qint64 bytes)
{
    if (m_trimLimit <= 0)
        return;
    m_writtenSinceTrim += bytes;
    if (m_writtenSinceTrim >= std::max<qint64>(m_trimLimit / 4, 1))
        trimCache();
}

void CoverPipeline::trimCache()
{
    const QString directory = coversDirectory();
    if (m_trimLimit <= 0 || directory.isEmpty() || m_trimRunning)
        return;
    // Only one trim runs at a time. The counter restarts here rather than at the end, so covers
    // written during the run count towards the next one.
    m_trimRunning = true;
    m_writtenSinceTrim = 0;
    QtConcurrent::run(&m_pool, [directory, limitBytes = m_trimLimit] {
        const CoverCacheTrim::Outcome outcome = CoverCacheTrim::trimDirectory(directory, limitBytes);
        if (outcome.removedFiles > 0)
            qCInfo(lcCovers).noquote() << u"removed %1 cached covers (%2 MiB) to stay under %3 MiB"_s.arg(
                outcome.removedFiles).arg(outcome.removedBytes >> 20).arg(limitBytes >> 20);
    }).then(this, [this] {
        m_trimRunning = false;
        Q_EMIT cacheTrimmed();
        // What was written while it ran may be over the share again.
        noteWritten(0);
    });
}

// Looks the host up without creating an entry, so asking about an unknown one gives 0 and changes
// nothing.
int CoverPipeline::activeDownloads(const QString &host) const
{
    const auto h = m_hosts.constFind(host);
    if (h == m_hosts.cend())
        return 0;
    int sum = 0;
    for (const int n : h->active)
        sum += n;
    return sum;
}

int CoverPipeline::activeBackgroundDownloads(const QString &host) const
{
    const auto h = m_hosts.constFind(host);
    return h == m_hosts.cend() ? 0 : h->background;
}

// Makes the next lookup resolve the data folder again and empties the memory cache. Tickets, jobs
// and the lines at the hosts are left as they are, so work in progress should have ended before.
void CoverPipeline::resetForTests()
{
    m_directoryResolved = false;
    m_directory.clear();
    m_peakDownloads = 0;
    m_trimTimer.stop();
    m_trimLimit = 0;
    m_writtenSinceTrim = 0;
    MemoryImageCache::instance().clear();
}
