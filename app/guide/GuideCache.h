#pragma once

#include "base/BoundedCache.h"
#include "base/ServerCredentials.h"

#include <nlohmann/json.hpp>

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class PlayerApiClient;

/// One programme of a live channel's short guide.
struct GuideEntry
{
    QString title;   ///< possibly empty
    QDateTime start; ///< local time
    QDateTime stop;  ///< local time (the epoch when the provider sent none)

    bool operator==(const GuideEntry &) const = default;
};

/// The short guides fetched in this process, by account (server address and user) and live channel
/// `stream_id`: the answer of a fetch (empty ones too) stays fresh for five minutes. Never saved.
/// Holds the first four entries of a listing and a bounded number of channels, those stored longest
/// ago going first. UI thread only.
class GuideCache
{
public:
    static constexpr qint64 freshForMs = 5 * 60 * 1000;
    /// What is asked for ("limit" of "get_short_epg"); a provider may send more.
    static constexpr qsizetype maxEntriesPerChannel = 4;
    static constexpr qsizetype maxChannels = 500;
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;

    GuideCache();
    static GuideCache &instance();

    /// The entries of a fresh fetch for `streamId` by `account`, if any.
    std::optional<QList<GuideEntry>> fresh(const ServerCredentials &account, const QString &streamId) const;
    void store(const ServerCredentials &account, const QString &streamId, QList<GuideEntry> entries);
    void clear() { m_entries.clear(); }
    qsizetype size() const { return m_entries.size(); }
    qint64 bytes() const { return m_entries.bytes(); }

    /// Milliseconds since the epoch, for fetch times and freshness (tests move it).
    qint64 nowMs() const;
    void setClockForTests(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }

private:
    struct Fetched
    {
        qint64 fetchedAtMs = 0;
        QList<GuideEntry> entries;
    };
    BoundedCache<Fetched> m_entries;
    std::function<qint64()> m_now;
};

/// A channel's next guide entries ("get_short_epg", at most four), from the cache while fresh (kept
/// under the client's account); never fails: a failed request gives (and caches) the entries read
/// before the failure, usually none.
QCoro::Task<QList<GuideEntry>> fetchShortGuide(PlayerApiClient *client, QString streamId,
                                               GuideCache &cache = GuideCache::instance());

/// The entries of a "get_short_epg" answer: each "epg_listings" element with a start time, its title
/// decoded from Base64 when it is Base64 of text (plain titles stay as they are), trimmed.
QList<GuideEntry> parseShortGuide(const nlohmann::ordered_json &answer);

/// A guide title as sent: the decoded text when the title is standard Base64 of valid UTF-8 without
/// control characters; otherwise the text itself (plain words such as "News" are valid Base64 too).
/// Trimmed either way.
QString decodeGuideTitle(const QString &title);

/// The programme running at `now` (start ≤ now ≤ stop), the first one in list order.
std::optional<GuideEntry> currentGuideEntry(const QList<GuideEntry> &entries, const QDateTime &now);
/// The programmes starting after `now`, in list order.
QList<GuideEntry> nextGuideEntries(const QList<GuideEntry> &entries, const QDateTime &now);
/// Local hour and minute, "20:05".
QString guideTime(const QDateTime &time);
/// How far `now` is into the programme (whole seconds, 0..1); 0 for one shorter than a second.
double guideProgress(const GuideEntry &entry, const QDateTime &now);
