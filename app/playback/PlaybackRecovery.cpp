#include "playback/PlaybackRecovery.h"

#include "core/AppRoot.h"
#include "playback/AbstractMediaPlayer.h"
#include "playback/RedirectCache.h"
#include "playback/StreamAddress.h"

#include <QDebug>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

void replaceSecret(QString &text, const QString &secret)
{
    // Very short values would blank out ordinary words; addresses are covered by the patterns.
    if (secret.size() < 3)
        return;
    text.replace(secret, u"***"_s);
    const QString encoded = encodeUriComponent(secret);
    if (encoded != secret)
        text.replace(encoded, u"***"_s, Qt::CaseInsensitive);
}

} // namespace

QString redactSecrets(QStringView input)
{
    static const QRegularExpression streamPath(u"/(live|movie|series|timeshift)/[^/\\s]+/[^/\\s]+/"_s);
    static const QRegularExpression userInfo(u"(://)[^/@\\s]+@"_s);
    static const QRegularExpression queryValue(u"([?&](?:username|password)=)[^&\\s'\"]*"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    QString text = input.toString();
    text.replace(streamPath, u"/\\1/***/***/"_s);
    text.replace(userInfo, u"\\1***@"_s);
    text.replace(queryValue, u"\\1***"_s);
    if (const AppScope *scope = AppRoot::instance().scope()) {
        replaceSecret(text, scope->credentials().password());
        replaceSecret(text, scope->credentials().username());
    }
    return text;
}

void logPlayerError(const QString &message)
{
    qWarning().noquote() << u"[player] erro: "_s + redactSecrets(message);
}

void logPreviewError(const QString &message)
{
    qWarning().noquote() << u"[previa] erro: "_s + redactSecrets(message);
}

QString m3u8Variant(const QString &url)
{
    if (!url.endsWith(u".ts"))
        return {};
    return url.chopped(3) + u".m3u8";
}

bool retryFullScreen(AbstractMediaPlayer &player, LiveRecoveryFlags &flags, bool isLive, const QString &url)
{
    if (!isLive || flags.m3u8Tried || !url.endsWith(u".ts"))
        return false;
    flags.m3u8Tried = true;
    player.applyStreamOptions();
    player.open(MediaRequest::withBrowserAgent(m3u8Variant(url)));
    return true;
}

PreviewRecovery retryPreview(AbstractMediaPlayer &player, LiveRecoveryFlags &flags, const QString &streamId,
                             const QString &plainUrl)
{
    if (flags.usedResolvedUrl) {
        flags.usedResolvedUrl = false;
        forgetLiveRedirect(streamId);
        player.applyStreamOptions();
        player.open(MediaRequest::withBrowserAgent(plainUrl));
        return PreviewRecovery::Retried;
    }
    if (!flags.m3u8Tried && plainUrl.endsWith(u".ts")) {
        flags.m3u8Tried = true;
        player.applyStreamOptions();
        player.open(MediaRequest::withBrowserAgent(m3u8Variant(plainUrl)));
        return PreviewRecovery::Retried;
    }
    return PreviewRecovery::Unavailable;
}
