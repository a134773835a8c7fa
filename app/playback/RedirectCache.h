#pragma once

#include "base/BoundedCache.h"
#include "base/ServerCredentials.h"
#include "catalog/Catalog.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

/// Where provider servers redirect live channels, resolved ahead of time so that opening a channel
/// saves the redirect. Process-wide, in memory only, UI thread only. Key: the account (server address
/// and user) and the channel's stream_id, since a target carries the account's own token.
class RedirectCache
{
public:
    /// An entry is used while it is younger than this.
    static constexpr qint64 freshnessMs = 60'000;
    /// Channels are resolved as they are looked at, so a long session would otherwise keep them all.
    static constexpr qsizetype maxEntries = 256;
    static constexpr qint64 maxBytes = 512 * 1024;
    /// Longer Location values are not kept (no provider sends one; it would only fill the cache).
    static constexpr qsizetype maxLocationChars = 4096;

    static RedirectCache &instance();

    /// The stored location when the entry is younger than 60 s.
    std::optional<QString> freshLocation(const ServerCredentials &account, const QString &streamId) const;
    void store(const ServerCredentials &account, const QString &streamId, const QString &location);
    void remove(const ServerCredentials &account, const QString &streamId);
    /// Drops the channel's entries of every account.
    void removeChannel(const QString &streamId);
    void clear();
    qsizetype size() const { return m_entries.size(); }

    /// Monotonic milliseconds; tests move time forward through it.
    void setClock(std::function<qint64()> clock);

private:
    RedirectCache();
    struct Entry
    {
        qint64 storedAtMs = 0;
        QString location;
        QString streamId;
    };
    static QString keyOf(const ServerCredentials &account, const QString &streamId);
    BoundedCache<Entry> m_entries;
    std::function<qint64()> m_clock;
};

/// Fills RedirectCache for one live channel: GET of its live address with the browser user agent, no
/// redirect following (10 s to connect, 25 s for the response head); a 3xx answer whose location is
/// an absolute http(s) address is stored. Does nothing while a fresh entry exists. Never fails: on any
/// problem the cache stays as it was.
QCoro::Task<void> resolveLiveRedirect(QString streamId, ServerCredentials credentials);

/// The address to open for a channel, and whether it is a cached redirect target rather than the
/// channel's own streamUrl.
struct PickedLiveUrl
{
    QString url;
    bool usedResolvedUrl = false;
};

/// The cached redirect target of a live channel while fresh, else its streamUrl.
PickedLiveUrl pickLiveUrl(const CatalogItem &item, const ServerCredentials &credentials);

/// Drops the channel's cached redirect (after it failed to play).
void forgetLiveRedirect(const QString &streamId);

/// Time limits of the redirect resolution (the connection, then the whole response head).
inline constexpr int redirectConnectTimeoutMs = 10'000;
inline constexpr int redirectHeadTimeoutMs = 25'000;
