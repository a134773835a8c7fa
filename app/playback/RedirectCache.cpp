/*
 * Resolves a live channel's redirect ahead of time and remembers the target for a short while.
 * resolveLiveRedirect requests the channel address, waits through HeadWait for the response head
 * only, and stores the target in the shared cache under account and channel. pickLiveUrl later
 * reads that entry without any network access and falls back to the plain address when it is
 * absent or too old. After a playback failure, forgetLiveRedirect drops the entry, so the next
 * pick uses the plain address until a new resolution succeeds.
 */
#include "playback/RedirectCache.h"

#include "base/BrowserUserAgent.h"
#include "playback/StreamAddress.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

RedirectCache &RedirectCache::instance()
{
    static RedirectCache cache;
    return cache;
}

// An entry's byte cost counts the location and the stream id, the two texts it holds.
RedirectCache::RedirectCache()
    : m_entries(maxEntries, maxBytes, [](const Entry &entry) { return textBytes(entry.location) + textBytes(entry.streamId); })
{
    setClock({});
}

QString RedirectCache::keyOf(const ServerCredentials &account, const QString &streamId)
{
    // The separator keeps the two parts apart: without it, account "a1" with stream "23" and
    // account "a12" with stream "3" would share a key.
    return account.accountKey() + u'\n' + streamId;
}

void RedirectCache::setClock(std::function<qint64()> clock)
{
    // An empty function restores the default clock, which the constructor relies on.
    if (clock) {
        m_clock = std::move(clock);
        return;
    }
    m_clock = [] {
        // Static, so the timer starts at the first reading and setting the default clock again
        // does not restart it; stored times stay comparable.
        static QElapsedTimer since = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return since.elapsed();
    };
}

std::optional<QString> RedirectCache::freshLocation(const ServerCredentials &account, const QString &streamId) const
{
    const Entry *entry = m_entries.find(keyOf(account, streamId));
    // The limit itself is already too old: an entry stored at 5,000 ms is served up to 64,999 and
    // refused from 65,000. It is only skipped here; store() does the removal.
    if (!entry || m_clock() - entry->storedAtMs >= freshnessMs)
        return std::nullopt;
    return entry->location;
}

void RedirectCache::store(const ServerCredentials &account, const QString &streamId, const QString &location)
{
    // Returning before the insert leaves an earlier entry for the same key in place.
    if (location.size() > maxLocationChars)
        return;
    const qint64 now = m_clock();
    // Expired entries go first, so they don't take up room that fresh ones could use.
    m_entries.removeIf([now](const QString &, const Entry &entry) { return now - entry.storedAtMs >= freshnessMs; });
    m_entries.insert(keyOf(account, streamId), Entry{now, location, streamId});
}

void RedirectCache::remove(const ServerCredentials &account, const QString &streamId)
{
    m_entries.remove(keyOf(account, streamId));
}

void RedirectCache::removeChannel(const QString &streamId)
{
    m_entries.removeIf([&streamId](const QString &, const Entry &entry) { return entry.streamId == streamId; });
}

void RedirectCache::clear()
{
    m_entries.clear();
}

namespace {

QNetworkAccessManager &redirectNetwork()
{
    // Held by pointer and never deleted, so no destructor runs during static teardown, after the
    // application object is gone.
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager;
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return m;
    }();
    return *manager;
}

/// Settles once: when the response head is there, or the request ended or timed out.
class HeadWait : public QObject
{
    Q_OBJECT
public:
    // Being a child of the reply, it is deleted with it. Both timers start here, so the 25 s for
    // the head include the time spent connecting. A timeout aborts the reply, which emits finished
    // and so reaches settle() by the same path as a normal end.
    explicit HeadWait(QNetworkReply *reply) : QObject(reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &HeadWait::settle);
        connect(reply, &QNetworkReply::finished, this, &HeadWait::settle);
        // Once the request went out, the connection stands: only the head limit remains.
        connect(reply, &QNetworkReply::requestSent, &m_connectTimer, &QTimer::stop);
        m_connectTimer.setSingleShot(true);
        m_headTimer.setSingleShot(true);
        connect(&m_connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
        connect(&m_headTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
        m_connectTimer.start(redirectConnectTimeoutMs);
        m_headTimer.start(redirectHeadTimeoutMs);
    }
    bool settled() const { return m_settled; }

Q_SIGNALS:
    void done();

private:
    void settle()
    {
        // Several signals lead here, and the caller's own abort() emits finished again; only the
        // first may announce done.
        if (m_settled)
            return;
        m_settled = true;
        m_connectTimer.stop();
        m_headTimer.stop();
        Q_EMIT done();
    }

    QTimer m_connectTimer;
    QTimer m_headTimer;
    bool m_settled = false;
};

} // namespace

// The parameters are taken by value because the coroutine outlives the caller's arguments once it
// suspends.
QCoro::Task<void> resolveLiveRedirect(QString streamId, ServerCredentials credentials)
{
    if (RedirectCache::instance().freshLocation(credentials, streamId))
        co_return;
    const QString address = liveUrl(streamId, credentials);
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader(QByteArrayLiteral("User-Agent"), browserUserAgent());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply = redirectNetwork().get(request);
    auto *wait = new HeadWait(reply);
    // Awaiting a signal that was already emitted would never resume, hence the check first.
    if (!wait->settled())
        co_await qCoro(wait, &HeadWait::done);
    // The reply can be deleted during the wait; the QPointer is null then.
    if (!reply)
        co_return;
    // Without a response head the attribute is invalid and converts to 0, so a timeout or a failed
    // connection stores nothing below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString location = QString::fromUtf8(reply->rawHeader(QByteArrayLiteral("location")));
    // The body is of no use; for a live stream it never ends, so the connection is closed instead.
    reply->abort();
    reply->deleteLater();
    // A relative target such as "/live/1.ts" is dropped, since the player needs a full address.
    if (status >= 300 && status <= 399 && location.startsWith(u"http"))
        RedirectCache::instance().store(credentials, streamId, location);
}

PickedLiveUrl pickLiveUrl(const CatalogItem &item, const ServerCredentials &credentials)
{
    const QString plain = streamUrl(item, credentials);
    if (item.kind() == CatalogKind::canais) {
        // The flag stays false when the cached target equals the plain address, as the player then
        // opens the same URL either way.
        if (std::optional<QString> location = RedirectCache::instance().freshLocation(credentials, item.id()))
            return {*location, *location != plain};
    }
    return {plain, false};
}

void forgetLiveRedirect(const QString &streamId)
{
    // The failing player knows the channel only; dropping another account's entry costs one request.
    RedirectCache::instance().removeChannel(streamId);
}

#include "RedirectCache.moc"
