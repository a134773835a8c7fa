#pragma once

#include "base/ServerCredentials.h"
#include "catalog/Catalog.h"
#include "playback/ChannelSwitcher.h"
#include "playback/LiveReconnector.h"
#include "playback/MediaPlayer.h"
#include "playback/PlayerRequest.h"
#include "playback/PlaybackRecovery.h"
#include "playback/QualityOptionModel.h"
#include "text/QualityTags.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// The small live picture of the live TV screen. It owns one player for the whole life of the screen
/// and reuses it for every channel, so zapping never waits for a new libmpv instance; going full
/// screen lends this same player (and its surface) to the player page, which then shows the running
/// stream without a new connection.
///
/// A failing stream is retried with the plain address after a cached redirect, then as ".m3u8";
/// after that the channel is shown as unavailable. The first picture is known only from the
/// player's verbose log ("first video frame"), so the player logs at that level.
class ChannelPreviewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by LiveTvController")
    Q_PROPERTY(MediaPlayer *player READ mediaPlayer NOTIFY playerChanged)
    /// The video surface drawing the player; lent to the player page with the player.
    Q_PROPERTY(QQuickItem *surface READ surface WRITE setSurface NOTIFY surfaceChanged)
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY channelChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged)
    Q_PROPERTY(QString channelLogo READ channelLogo NOTIFY channelChanged)
    Q_PROPERTY(QString streamId READ streamId NOTIFY channelChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY pictureChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY pictureChanged)
    /// A channel that played dropped and is being reopened: the last frame stays, with a badge.
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY pictureChanged)
    /// The quality chips of the previewed channel (best first; none below two).
    Q_PROPERTY(QualityOptionModel *qualityOptions READ qualityOptions CONSTANT)

public:
    using PlayerFactory = std::function<AbstractMediaPlayer *(QObject *parent)>;

    explicit ChannelPreviewController(QObject *parent = nullptr);
    ~ChannelPreviewController() override;

    /// How long a channel may go without its first picture before the console says so (the spinner
    /// stays: a stream may play sound alone, or its server may take its time).
    static constexpr std::chrono::milliseconds defaultPictureWait{10'000};

    /// Replaces libmpv by another player (tests).
    void setPlayerFactory(PlayerFactory factory) { m_factory = std::move(factory); }
    void setPictureWait(std::chrono::milliseconds wait) { m_pictureWait.setInterval(wait); }
    void setCredentials(const ServerCredentials &credentials) { m_credentials = credentials; }
    /// The live catalog the quality variants are looked up in.
    void setCatalog(const Catalog &catalog) { m_catalog = catalog; }

    AbstractMediaPlayer *player() const { return m_player; }
    MediaPlayer *mediaPlayer() const { return qobject_cast<MediaPlayer *>(m_player); }
    QQuickItem *surface() const { return m_surface; }
    void setSurface(QQuickItem *surface);

    const CatalogItem &previewedChannel() const { return m_channel; }
    bool hasChannel() const { return !m_channel.isNull(); }
    QString channelKey() const { return m_channel.isNull() ? QString() : m_channel.key(); }
    QString channelName() const { return m_channel.name(); }
    QString channelLogo() const { return m_channel.icon().value_or(QString()); }
    QString streamId() const { return m_channel.isNull() ? QString() : m_channel.id(); }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool reconnecting() const { return hasChannel() && !m_failed && m_reconnector && m_reconnector->reconnecting(); }
    LiveReconnector *reconnector() const { return m_reconnector; }
    const QList<QualityVariant> &variants() const { return m_variants; }
    QualityOptionModel *qualityOptions() { return &m_qualityOptions; }
    const LiveRecoveryFlags &recoveryFlags() const { return m_flags; }

    /// Creates the player once; later calls do nothing.
    Q_INVOKABLE void preparePreviewPlayer();
    /// Plays `channel` on the one player, replacing what it played.
    void previewChannel(const CatalogItem &channel);
    /// "Tentar de novo": the previewed channel from the start (cached redirect first, flags reset).
    Q_INVOKABLE void retry();
    /// A quality chip: its stream under the previewed channel's name; the chosen chip does nothing.
    Q_INVOKABLE void chooseQuality(const QString &streamId);
    void chooseQualityVariant(const QualityVariant &variant);
    /// Hands the player to the full-screen page, switching the preview first when `channel` is not
    /// the previewed one nor one of its quality variants. Emits fullScreenRequested.
    void openChannelFullScreen(const CatalogItem &channel);
    /// The request that shows the previewed channel full screen on this preview's player.
    PlayerRequest fullScreenRequest();
    /// The same for a channel about to be previewed (zapping shows it before its stream opens).
    PlayerRequest fullScreenRequestFor(const CatalogItem &channel);
    /// The channel list the full-screen page zaps through.
    void setChannelSwitcher(ChannelSwitcher *switcher) { m_switcher = switcher; }
    /// The picture or "Tela cheia": full screen on the previewed channel.
    Q_INVOKABLE void openFullScreen();
    /// Leaving the section: stops the stream and forgets the channel; the player stays.
    void stopPreview();

    /// One line of the player's log (the first picture is known from it).
    void handleLogLine(const QString &text);

Q_SIGNALS:
    /// The previewed channel: none, another one, or another quality of it.
    void channelChanged();
    /// Its picture: loading, failed, reconnecting.
    void pictureChanged();
    void playerChanged();
    void surfaceChanged();
    /// Push the player page with this PlayerRequest, in full screen and without a transition.
    void fullScreenRequested(const QVariant &request);

private:
    void handleError(const QString &message);
    void markFailed();
    void reportMissingPicture();
    void setVariants(QList<QualityVariant> variants);
    QStringList secrets() const;

    PlayerFactory m_factory;
    ServerCredentials m_credentials;
    Catalog m_catalog;
    QPointer<AbstractMediaPlayer> m_player;
    QPointer<QQuickItem> m_surface;
    QPointer<ChannelSwitcher> m_switcher;
    QPointer<LiveReconnector> m_reconnector;
    CatalogItem m_channel;
    QList<QualityVariant> m_variants;
    QualityOptionModel m_qualityOptions;
    LiveRecoveryFlags m_flags;
    bool m_loading = false;
    bool m_failed = false;
    int m_playerNumber = 0;
    QTimer m_pictureWait;
};
