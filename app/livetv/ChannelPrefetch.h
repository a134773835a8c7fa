#pragma once

#include "account/AppScope.h"
#include "catalog/Catalog.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

/// The background work that prepares the channels the user is about to see: the guide and the
/// redirect of the first `batchSize` channels of a list, two at a time, and their logos. A batch
/// carries a generation and stops when a newer one starts.
class ChannelPrefetch : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype batchSize = 24;
    static constexpr int logoWidth = 128;

    /// Prepares one channel of a batch (guide and redirect).
    using ChannelPreparation = std::function<QCoro::Task<void>(CatalogItem channel)>;
    /// Fetches logos ahead (image prefetch), for at most the given time.
    using LogoPrefetch = std::function<QCoro::Task<void>(QList<CatalogItem> channels, std::chrono::milliseconds limit)>;

    explicit ChannelPrefetch(QObject *parent = nullptr);

    /// The account whose server the guide and the redirects come from.
    void setScope(AppScope *scope) { m_scope = scope; }
    /// Test hooks: the outside steps.
    void setChannelPreparation(ChannelPreparation prepare) { m_prepare = std::move(prepare); }
    void setLogoPrefetch(LogoPrefetch prefetch) { m_logos = std::move(prefetch); }

    /// Prepares the first `batchSize` of `channels`, stopping the batch running.
    void startBatch(QList<CatalogItem> channels);
    /// The generation of the latest batch.
    int generation() const { return m_generation; }
    /// The logos of `channels`, for at most `limit`.
    QCoro::Task<void> prefetchLogos(QList<CatalogItem> channels, std::chrono::milliseconds limit);

Q_SIGNALS:
    /// A batch finished or stopped.
    void batchFinished(int generation);

private:
    QCoro::Task<void> runBatch(QList<CatalogItem> channels);

    QPointer<AppScope> m_scope;
    ChannelPreparation m_prepare;
    LogoPrefetch m_logos;
    int m_generation = 0;
};
