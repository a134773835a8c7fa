/*
 * Runs the background work for a list of channels as coroutines: guide and redirect for the first
 * ones, logos for a list. The outside steps sit behind two replaceable functions filled in by the
 * constructor, and runBatch calls the first of them pair by pair. A counter ties the batches
 * together: raising it makes an older run stop before its next pair.
 */
#include "livetv/ChannelPrefetch.h"

#include "guide/GuideCache.h"
#include "playback/RedirectCache.h"
#include "ui/CoverPipeline.h"

namespace {

// Free coroutines: their arguments live in the coroutine frame, so nothing dangles when the screen
// goes away while they run.
QCoro::Task<void> prepareLiveChannel(QPointer<AppScope> scope, CatalogItem channel)
{
    if (!scope)
        co_return;
    // QCoro tasks start when called, so both requests are under way before the first wait and
    // together take the time of the slower one.
    auto guide = fetchShortGuide(scope->client(), channel.id());
    auto redirect = resolveLiveRedirect(channel.id(), scope->credentials());
    co_await std::move(guide);
    co_await std::move(redirect);
}

QCoro::Task<void> warmUpLogos(QList<CatalogItem> channels, std::chrono::milliseconds limit, QPointer<QObject> context)
{
    QList<CoverRequest> pairs;
    for (const CatalogItem &channel : channels) {
        if (const std::optional<QString> logo = channel.icon())
            pairs.append(CoverRequest{*logo, ChannelPrefetch::logoWidth});
    }
    if (pairs.isEmpty())
        co_return;
    co_await CoverPipeline::instance().warmUp(std::move(pairs), limit, context);
}

} // namespace

ChannelPrefetch::ChannelPrefetch(QObject *parent)
    : QObject(parent)
{
    m_prepare = [this](CatalogItem channel) { return prepareLiveChannel(m_scope, std::move(channel)); };
    m_logos = [this](QList<CatalogItem> channels, std::chrono::milliseconds limit) {
        return warmUpLogos(std::move(channels), limit, QPointer<QObject>(this));
    };
}

void ChannelPrefetch::startBatch(QList<CatalogItem> channels)
{
    runBatch(std::move(channels));
}

QCoro::Task<void> ChannelPrefetch::prefetchLogos(QList<CatalogItem> channels, std::chrono::milliseconds limit)
{
    return m_logos(std::move(channels), limit);
}

QCoro::Task<void> ChannelPrefetch::runBatch(QList<CatalogItem> channels)
{
    QPointer<ChannelPrefetch> self(this);
    const int generation = ++m_generation;
    channels = channels.mid(0, batchSize);
    for (qsizetype i = 0; i < channels.size(); i += 2) {
        // The waits below may outlast this object or see a newer startBatch, so both are checked
        // before members are used again.
        if (!self || self->m_generation != generation)
            co_return;
        auto first = self->m_prepare(channels.at(i));
        // Five channels go as 0 with 1, 2 with 3, then 4 alone.
        if (i + 1 < channels.size()) {
            auto second = self->m_prepare(channels.at(i + 1));
            co_await std::move(first);
            co_await std::move(second);
        } else {
            co_await std::move(first);
        }
    }
    if (self)
        Q_EMIT self->batchFinished(generation);
}
