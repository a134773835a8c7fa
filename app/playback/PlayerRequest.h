#pragma once

#include "base/ServerCredentials.h"
#include "catalog/Catalog.h"
#include "playback/AbstractMediaPlayer.h"
#include "text/QualityTags.h"
#include "text/TitleDetails.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ChannelSwitcher;

/// What an opener hands to the player screen.
///
/// How to open the player: build a request (the factories below cover the usual openers), then push
/// "qrc:/Pelmox/player/PlayerScreen.qml" on the window's root page stack with the property
/// `request` set to it and `context` to the opener's ShellContext. The screen pops itself when it
/// closes, and replaces itself by the next episode.
struct PlayerRequest
{
    Q_GADGET
    QML_VALUE_TYPE(playerRequest)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool isLive MEMBER isLive)
    Q_PROPERTY(QString progressKey MEMBER progressKey)
    Q_PROPERTY(QString cover MEMBER cover)
    Q_PROPERTY(QString seriesId MEMBER seriesId)
    Q_PROPERTY(int startSeconds MEMBER startSeconds)
    Q_PROPERTY(bool fromLiveScreen MEMBER fromLiveScreen)
    Q_PROPERTY(QString channelId READ channelId)
    Q_PROPERTY(QString channelLogo READ channelLogo)
    Q_PROPERTY(AbstractMediaPlayer *handedPlayer READ handedPlayerObject)
    Q_PROPERTY(QQuickItem *handedSurface READ handedSurfaceItem)

public:
    QString url;         ///< address to play
    QString title;       ///< main title
    QString subtitle;    ///< second line ("T1 E3" for episodes); empty: none
    bool isLive = false;
    CatalogItem channel; ///< the live channel (logo, id); null otherwise
    QString progressKey; ///< where progress is saved; empty: nothing is saved (live)
    QString cover;       ///< cover address stored with the progress; empty: none
    QString seriesId;    ///< the series of an episode; empty otherwise
    int startSeconds = 0; ///< 0 or less: from the beginning
    bool fromLiveScreen = false;
    /// Borrowed from the live TV preview: used, never disposed, and still playing after the screen
    /// closes. The surface is reparented into the screen while it is open and given back to its
    /// previous parent (filling it) when the screen goes.
    QPointer<AbstractMediaPlayer> handedPlayer;
    QPointer<QQuickItem> handedSurface;
    /// Quality choices of a live channel (shown when there are at least two and an action is set).
    QList<QualityVariant> qualityVariants;
    std::function<void(const QualityVariant &)> onQualityChosen;
    /// The live channel list the page was opened from: Up/Down switch to its neighbours.
    QPointer<ChannelSwitcher> channelSwitcher;

    QString channelId() const { return channel.isNull() ? QString() : channel.id(); }
    QString channelLogo() const { return channel.icon().value_or(QString()); }
    AbstractMediaPlayer *handedPlayerObject() const { return handedPlayer; }
    QQuickItem *handedSurfaceItem() const { return handedSurface; }

    /// A live channel opened from anywhere but the live TV screen.
    static PlayerRequest forLiveChannel(const CatalogItem &channel, const ServerCredentials &credentials);
    /// A movie from its page: the title without its year suffix, resuming at `startSeconds`.
    static PlayerRequest forMovie(const CatalogItem &movie, const ServerCredentials &credentials, int startSeconds);
    /// An episode from the series page (and the episode switch).
    static PlayerRequest forEpisode(const Episode &episode, const QString &seriesTitle, const QString &seriesId,
                                    const QString &seriesCover, const ServerCredentials &credentials,
                                    int startSeconds);
};

Q_DECLARE_METATYPE(PlayerRequest)
