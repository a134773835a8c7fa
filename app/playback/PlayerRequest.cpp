/*
 * Builds the requests the player screen starts from: the address comes from the item and the
 * account's credentials, and the rest is what the screen shows and saves. Fields a factory does
 * not set keep their defaults, which carry meaning: a live request has no progressKey, so nothing
 * is saved for it.
 */
#include "playback/PlayerRequest.h"

#include "library/ProgressStore.h"
#include "playback/StreamAddress.h"
#include "text/TitleText.h"

using namespace Qt::StringLiterals;

PlayerRequest PlayerRequest::forLiveChannel(const CatalogItem &channel, const ServerCredentials &credentials)
{
    PlayerRequest request;
    request.url = streamUrl(channel, credentials);
    request.title = channel.name();
    request.isLive = true;
    request.channel = channel;
    return request;
}

PlayerRequest PlayerRequest::forMovie(const CatalogItem &movie, const ServerCredentials &credentials, int startSeconds)
{
    PlayerRequest request;
    request.url = streamUrl(movie, credentials);
    request.title = stripYearSuffix(movie.name());
    request.progressKey = movie.key();
    request.cover = movie.icon().value_or(QString());
    request.startSeconds = startSeconds;
    return request;
}

PlayerRequest PlayerRequest::forEpisode(const Episode &episode, const QString &seriesTitle, const QString &seriesId,
                                        const QString &seriesCover, const ServerCredentials &credentials,
                                        int startSeconds)
{
    PlayerRequest request;
    request.url = episodeUrl(episode.id, episode.containerExtension, credentials);
    // The title is the series name, not the episode's, so the episode switch can pass it on
    // unchanged to the next request.
    request.title = seriesTitle;
    request.subtitle = u"T%1 E%2"_s.arg(episode.season).arg(episode.episodeNumber);
    request.progressKey = ProgressStore::episodeKey(episode.id);
    request.cover = episode.still.value_or(seriesCover);
    request.seriesId = seriesId;
    request.startSeconds = startSeconds;
    return request;
}
