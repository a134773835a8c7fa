/*
 * Turns a content kind into a PlayerRequest and hands it to whoever listens to requestReady.
 * Movies and channels are built at once from the configured ids, while an episode first needs the
 * series data from the server and so finishes later, from a coroutine. The paths take credentials
 * from the AppRoot scope and end without a signal when there is no scope.
 */
#include "PlayerDemoLauncher.h"

#include "catalog/PlayerApiClient.h"
#include "core/AppRoot.h"

#include <QPointer>

using namespace Qt::StringLiterals;

PlayerDemoLauncher::PlayerDemoLauncher(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
}

void PlayerDemoLauncher::open(const QString &kind)
{
    // An unknown kind falls through and emits neither signal.
    if (kind == u"movie")
        openMovie();
    else if (kind == u"episode")
        openEpisode();
    else if (kind == u"live")
        openLive();
}

void PlayerDemoLauncher::openMovie()
{
    AppScope *scope = AppRoot::instance().scope();
    if (!scope)
        return;
    const CatalogItem movie(CatalogKind::filmes, m_options.movieId, u"Filme Demo (2024)"_s,
                            scope->credentials().baseUrl() + u"/t/p/w342/m"_s + m_options.movieId + u".jpg"_s,
                            m_options.movieExtension);
    Q_EMIT requestReady(QVariant::fromValue(PlayerRequest::forMovie(movie, scope->credentials(), m_options.startSeconds)));
}

void PlayerDemoLauncher::openLive()
{
    AppScope *scope = AppRoot::instance().scope();
    if (!scope)
        return;
    const CatalogItem channel(CatalogKind::canais, m_options.channelId, u"Canal Demo HD"_s,
                              scope->credentials().baseUrl() + u"/logos/"_s + m_options.channelId + u".png"_s);
    Q_EMIT requestReady(QVariant::fromValue(PlayerRequest::forLiveChannel(channel, scope->credentials())));
}

void PlayerDemoLauncher::openEpisode()
{
    // Dropping the returned task does not cancel it: a QCoro task starts at once and runs on
    // detached.
    openEpisodeTask();
}

QCoro::Task<void> PlayerDemoLauncher::openEpisodeTask()
{
    QPointer<PlayerDemoLauncher> self(this);
    AppScope *scope = AppRoot::instance().scope();
    if (!scope)
        co_return;
    // Copied before the coroutine suspends, so building the request later does not depend on the
    // scope.
    const ServerCredentials credentials = scope->credentials();
    QPointer<PlayerApiClient> client = scope->client();
    SeriesInfo info;
    try {
        PlayerApiClient::Parameters parameters;
        parameters.append({u"series_id"_s, m_options.seriesId});
        // A failed request or parse leaves info empty, which ends below in the same failed signal
        // as a series without episodes.
        info = parseSeriesInfo(co_await client->requestJson(u"get_series_info"_s, parameters));
    } catch (...) {
    }
    // The launcher may have been destroyed during the wait; m_options and the signals must not be
    // touched then.
    if (!self)
        co_return;
    if (info.episodes.isEmpty()) {
        Q_EMIT failed(u"the series has no episodes"_s);
        co_return;
    }
    const Episode &first = info.episodes.constFirst();
    const QString cover = credentials.baseUrl() + u"/t/p/w342/s"_s + m_options.seriesId + u".jpg"_s;
    Q_EMIT requestReady(QVariant::fromValue(
        PlayerRequest::forEpisode(first, u"Série Demo"_s, m_options.seriesId, cover, credentials, m_options.startSeconds)));
}
