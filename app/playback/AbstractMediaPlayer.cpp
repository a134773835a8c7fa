/*
 * Builds the requests a player opens: the common one with the browser's User-Agent header, and a
 * live variant that adds only the live flag.
 */
#include "playback/AbstractMediaPlayer.h"

#include "base/BrowserUserAgent.h"

MediaRequest MediaRequest::withBrowserAgent(QString url, std::optional<double> startSeconds)
{
    MediaRequest request;
    request.url = std::move(url);
    request.headers = {{QByteArrayLiteral("User-Agent"), browserUserAgent()}};
    request.startSeconds = startSeconds;
    return request;
}

MediaRequest MediaRequest::forLive(QString url)
{
    MediaRequest request = withBrowserAgent(std::move(url));
    request.live = true;
    return request;
}
