/*
 * Fetches, decodes and caches the short programme guide of a live channel, and works out what runs
 * now and next. fetchShortGuide() asks the cache first, then the provider; the answer goes through
 * parseShortGuide() and decodeGuideTitle() and is stored under account and channel. The remaining
 * functions are pure: they take a list or an entry and a time, so callers can recompute the
 * display as the clock moves without another request.
 */
#include "guide/GuideCache.h"

#include "base/Logging.h"
#include "catalog/PlayerApiClient.h"
#include "base/JsonText.h"

#include <QDebug>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

bool isStandardBase64(const QByteArray &text)
{
    // Complete groups of four are required. "News" passes and is left to the later UTF-8 check; a
    // five-letter title stops here.
    if (text.isEmpty() || text.size() % 4 != 0)
        return false;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0) // data after padding
            return false;
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
                              || c == '/';
        if (!alphabet)
            return false;
    }
    // At most two "=" can end valid Base64, so "CQ==" passes and "A===" does not.
    return padding <= 2;
}

// The bytes as text when they are valid UTF-8 without control characters (C0, DEL, C1) other than
// whitespace: providers encode titles with a trailing newline, or a tab between their parts.
std::optional<QString> printableUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a following
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result becomes a QString, so hasError() must be asked after
    // this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    const bool control = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        const bool whitespace = u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
        return (u < 0x20 && !whitespace) || (u >= 0x7F && u <= 0x9F);
    });
    if (control)
        return std::nullopt;
    return text;
}

qint64 guideBytes(const QList<GuideEntry> &entries)
{
    // An estimate for the cache's byte limit, not an exact size. With an 8-byte QDateTime, four
    // entries count 64 + 4 × (16 + 64) = 384 bytes plus their titles.
    qint64 bytes = 64;
    for (const GuideEntry &entry : entries)
        bytes += textBytes(entry.title) + 2 * qint64(sizeof(QDateTime)) + 64;
    return bytes;
}

QString guideKey(const ServerCredentials &account, const QString &streamId)
{
    // The newline keeps the two parts apart; without it, account "a1" with stream "2" and account
    // "a" with stream "12" would share a key.
    return account.accountKey() + u'\n' + streamId;
}

qint64 secondsOf(const json &object, const char *key)
{
    bool ok = false;
    const qint64 seconds = JsonText::memberText(object, key).toLongLong(&ok);
    // 0 stands for a missing or non-numeric time: parseShortGuide() skips an entry with such a
    // start, but keeps one with such a stop.
    return ok ? seconds : 0;
}

} // namespace

// ---- GuideCache ----

GuideCache::GuideCache()
    : m_entries(maxChannels, maxBytes, [](const Fetched &fetched) { return guideBytes(fetched.entries); })
{
}

GuideCache &GuideCache::instance()
{
    static GuideCache cache;
    return cache;
}

qint64 GuideCache::nowMs() const
{
    return m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
}

std::optional<QList<GuideEntry>> GuideCache::fresh(const ServerCredentials &account, const QString &streamId) const
{
    const Fetched *fetched = m_entries.find(guideKey(account, streamId));
    if (!fetched)
        return std::nullopt;
    // An entry stored at 1,000,000 ms is fresh up to 1,299,999 and stale at 1,300,000. A negative
    // age means the clock was set back, and the entry is then not used. An empty list inside the
    // optional is still a hit: the channel was asked for and had no guide.
    const qint64 age = nowMs() - fetched->fetchedAtMs;
    if (age < 0 || age >= freshForMs)
        return std::nullopt;
    return fetched->entries;
}

void GuideCache::store(const ServerCredentials &account, const QString &streamId, QList<GuideEntry> entries)
{
    if (entries.size() > maxEntriesPerChannel)
        entries.resize(maxEntriesPerChannel);
    const qint64 now = nowMs();
    // Stale entries of all channels are dropped before the insert, so they do not take up room
    // within the cache's limits. The same `now` stamps the new entry.
    m_entries.removeIf([now](const QString &, const Fetched &fetched) {
        const qint64 age = now - fetched.fetchedAtMs;
        return age < 0 || age >= freshForMs;
    });
    m_entries.insert(guideKey(account, streamId), Fetched{now, std::move(entries)});
}

// ---- parsing ----

QString decodeGuideTitle(const QString &title)
{
    // "TmV3cw==" decodes to "News" and is shown so. A plain "News" decodes to the bytes 35 EC 2C,
    // which are not valid UTF-8, so the title stays as sent. Characters outside ASCII become bytes
    // that isStandardBase64() refuses.
    const QByteArray ascii = title.toUtf8();
    if (!isStandardBase64(ascii))
        return title.trimmed();
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return title.trimmed();
    // Short plain words are often valid Base64 too ("News", "Show"); their decoded bytes are almost never
    // clean UTF-8 text, while a title the provider encoded always is.
    // Whitespace alone is no title either ("CQ==" is a tab).
    const std::optional<QString> text = printableUtf8(*decoded);
    const QString shown = text ? text->trimmed() : QString();
    return shown.isEmpty() ? title.trimmed() : shown;
}

QList<GuideEntry> parseShortGuide(const json &answer)
{
    QList<GuideEntry> entries;
    const json *listings = JsonText::member(answer, "epg_listings");
    if (!listings || !listings->is_array())
        return entries;
    for (const json &element : *listings) {
        if (!element.is_object())
            continue;
        const qint64 start = secondsOf(element, "start_timestamp");
        if (start == 0)
            continue;
        const qint64 stop = secondsOf(element, "stop_timestamp");
        // A missing stop becomes the epoch: such an entry is not found as running, yet can still
        // be listed as next, since nextGuideEntries() looks only at the start.
        entries.append(GuideEntry{decodeGuideTitle(JsonText::memberText(element, "title")),
                                  QDateTime::fromSecsSinceEpoch(start), QDateTime::fromSecsSinceEpoch(stop)});
    }
    return entries;
}

// `streamId` is taken by value because the coroutine outlives the call that starts it; `cache` is
// a reference and must live until the task ends. A cache hit finishes without waiting, so callers
// can have their answer before this call returns.
QCoro::Task<QList<GuideEntry>> fetchShortGuide(PlayerApiClient *client, QString streamId, GuideCache &cache)
{
    // The account is taken before any wait: a sign-out during the request must not file the answer
    // under whoever signs in next.
    const ServerCredentials account = client ? client->credentials() : ServerCredentials();
    if (auto cached = cache.fresh(account, streamId))
        co_return *cached;
    QList<GuideEntry> entries;
    QPointer<PlayerApiClient> guard(client);
    if (guard) {
        try {
            PlayerApiClient::Parameters parameters;
            parameters.append({u"stream_id"_s, streamId});
            parameters.append({u"limit"_s, u"4"_s});
            const json answer = co_await guard->requestJson(u"get_short_epg"_s, parameters);
            entries = parseShortGuide(answer);
            // Trimmed here as well as in store(), so the first caller gets the same list as later
            // ones served from the cache.
            if (entries.size() > GuideCache::maxEntriesPerChannel)
                entries.resize(GuideCache::maxEntriesPerChannel);
        } catch (const std::exception &error) {
            qCWarning(lcGuide).noquote() << u"erro: get_short_epg failed:"_s << QString::fromUtf8(error.what());
        }
    }
    // Reached after a failure or without a client too: the empty list is cached, which holds back
    // repeated requests for the channel until it goes stale.
    cache.store(account, streamId, entries);
    co_return entries;
}

// ---- current and next ----

std::optional<GuideEntry> currentGuideEntry(const QList<GuideEntry> &entries, const QDateTime &now)
{
    for (const GuideEntry &entry : entries) {
        // Both ends count. At 21:00 sharp a 20:00 to 21:00 programme still runs, and being earlier
        // in the list it wins over one starting at 21:00.
        if (entry.start <= now && now <= entry.stop)
            return entry;
    }
    return std::nullopt;
}

QList<GuideEntry> nextGuideEntries(const QList<GuideEntry> &entries, const QDateTime &now)
{
    QList<GuideEntry> next;
    for (const GuideEntry &entry : entries) {
        if (entry.start > now)
            next.append(entry);
    }
    return next;
}

QString guideTime(const QDateTime &time)
{
    return time.toLocalTime().toString(u"HH:mm"_s);
}

double guideProgress(const GuideEntry &entry, const QDateTime &now)
{
    // From 20:00 to 21:00, 20:15 gives 900 / 3600 = 0.25. The length check prevents a division by
    // zero and covers a stop before the start; the clamp handles a `now` outside the programme.
    const qint64 length = entry.start.secsTo(entry.stop);
    if (length < 1)
        return 0.0;
    const qint64 elapsed = entry.start.secsTo(now);
    return std::clamp(double(elapsed) / double(length), 0.0, 1.0);
}
