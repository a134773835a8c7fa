#pragma once

#include <QString>
#include <QStringList>

class AbstractMediaPlayer;

/// What a failing stream gets before an error reaches the user, shared by the full-screen player and
/// the live TV preview, and the diagnostic lines both write.

/// Per-player flags, reset by the owning screen for every new channel or entry.
struct LiveRecoveryFlags
{
    /// The preview opened a cached redirect target: one retry with the plain address is allowed.
    bool usedResolvedUrl = false;
    /// The ".m3u8" variant of a ".ts" address has been tried.
    bool m3u8Tried = false;
};

/// "[player] erro: " + message to the diagnostic output, with addresses and `secrets` (the account's
/// user name and password) redacted.
void logPlayerError(const QString &message, const QStringList &secrets);
/// "[previa] erro: " + message, redacted the same way.
void logPreviewError(const QString &message, const QStringList &secrets);

/// `url` with ".ts" at its end replaced by ".m3u8"; empty when it does not end with ".ts".
QString m3u8Variant(const QString &url);

/// The full-screen player's answer to an error event once it is logged and the screen still exists:
/// a live ".ts" address not yet retried is reopened once as ".m3u8" (returns true); otherwise the
/// caller shows its error panel (returns false).
bool retryFullScreen(AbstractMediaPlayer &player, LiveRecoveryFlags &flags, bool isLive, const QString &url);

enum class PreviewRecovery { Retried, Unavailable };

/// The preview's answer to an error event once it is logged and a channel is still being previewed:
/// a cached redirect target falls back to the plain address, then a ".ts" address to ".m3u8", then the
/// channel is unavailable.
PreviewRecovery retryPreview(AbstractMediaPlayer &player, LiveRecoveryFlags &flags, const QString &streamId,
                             const QString &plainUrl);
