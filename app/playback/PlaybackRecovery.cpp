/*
 * Logs player errors with secrets redacted and gives a failing live stream another try under a
 * different address. Both retry functions change their flag before reopening, so an error from the
 * reopened stream moves on to the next step instead of looping. Each reopened address is also
 * handed to the player's LiveReconnector to watch.
 */
#include "playback/PlaybackRecovery.h"

#include "base/Logging.h"
#include "base/SecretRedaction.h"
#include "playback/AbstractMediaPlayer.h"
#include "playback/LiveReconnector.h"
#include "playback/RedirectCache.h"

#include <QDebug>

using namespace Qt::StringLiterals;

void logPlayerError(const QString &message, const QStringList &secrets)
{
    qCWarning(lcPlayer).noquote() << u"erro: "_s + redactSecrets(message, secrets);
}

void logPreviewError(const QString &message, const QStringList &secrets)
{
    qCWarning(lcPreview).noquote() << u"erro: "_s + redactSecrets(message, secrets);
}

QString m3u8Variant(const QString &url)
{
    if (!url.endsWith(u".ts"))
        return {};
    // "a/42.ts" loses its last three characters and becomes "a/42.m3u8".
    return url.chopped(3) + u".m3u8";
}

bool retryFullScreen(AbstractMediaPlayer &player, LiveRecoveryFlags &flags, bool isLive, const QString &url)
{
    if (!isLive || flags.m3u8Tried || !url.endsWith(u".ts"))
        return false;
    flags.m3u8Tried = true;
    player.applyStreamOptions();
    player.open(MediaRequest::forLive(m3u8Variant(url)));
    LiveReconnector::of(&player)->watch(m3u8Variant(url));
    return true;
}

PreviewRecovery retryPreview(AbstractMediaPlayer &player, LiveRecoveryFlags &flags, const QString &streamId,
                             const QString &plainUrl)
{
    // The cached redirect is forgotten before the plain address is opened. m3u8Tried is left alone
    // here, so another error can still reach the step below.
    if (flags.usedResolvedUrl) {
        flags.usedResolvedUrl = false;
        forgetLiveRedirect(streamId);
        player.applyStreamOptions();
        player.open(MediaRequest::forLive(plainUrl));
        LiveReconnector::of(&player)->watch(plainUrl);
        return PreviewRecovery::Retried;
    }
    if (!flags.m3u8Tried && plainUrl.endsWith(u".ts")) {
        flags.m3u8Tried = true;
        player.applyStreamOptions();
        player.open(MediaRequest::forLive(m3u8Variant(plainUrl)));
        LiveReconnector::of(&player)->watch(m3u8Variant(plainUrl));
        return PreviewRecovery::Retried;
    }
    return PreviewRecovery::Unavailable;
}
