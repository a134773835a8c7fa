#pragma once

#include "playback/AbstractMediaPlayer.h"
#include "playback/ChannelSwitcher.h"
#include "playback/LiveReconnector.h"
#include "playback/PlayerRequest.h"
#include "playback/QualityOptionModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// The live channel on the player page: its quality choice, the bringing back of a stream that
/// dropped, and, when the page shows the player of the live list it came from, zapping through that
/// list and the list's "unavailable" state of the channel.
///
/// The page keeps the request; this part tells it when the list moved to another channel
/// (`switched`) and when the channel is given up on (`failed`).
class PlayerLiveChannel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its live channel")
    Q_PROPERTY(QualityOptionModel *qualityOptions READ qualityOptions CONSTANT)
    Q_PROPERTY(QString selectedVariantId READ selectedVariantId NOTIFY selectedVariantIdChanged)
    /// A stream that played and dropped is being reopened (and no error is shown).
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)

public:
    explicit PlayerLiveChannel(QObject *parent = nullptr);

    /// The channel shown: its quality choice, and the list it came from.
    void setChannel(const PlayerRequest &request);
    /// A live stream plays on `player`; `handedOver` when that is the list's own player.
    void attach(AbstractMediaPlayer *player, bool handedOver);
    /// Drops every subscription to the player, its reconnector and the list (the page goes).
    void detach();
    /// The page is on its way out: no more zapping.
    void setLeaving();
    /// Whether the page shows an error, which hides the reconnecting badge.
    void setErrorShown(bool shown);

    QualityOptionModel *qualityOptions() { return &m_qualityOptions; }
    QString selectedVariantId() const { return m_selectedVariantId; }
    bool reconnecting() const;

    /// The page shows the player of the live list it came from (handed over, with its switcher).
    bool sharesListPlayer() const;
    /// A step of `delta` channels through the list leads somewhere.
    bool canSwitch(int delta) const;
    /// The reconnector brings the stream back (or gives up on it): the page leaves errors to it.
    bool handlesErrors() const { return m_reconnector && m_reconnector->handlesErrors(); }
    /// Starts the channel again through the list's own retry; false when the page has to reopen it.
    bool retryThroughList();

    /// Steps `delta` channels through the list; the page then shows that channel.
    Q_INVOKABLE void switchChannel(int delta);
    Q_INVOKABLE void chooseVariant(const QString &channelId);

Q_SIGNALS:
    void selectedVariantIdChanged();
    void reconnectingChanged();
    /// canSwitch may answer differently.
    void availabilityChanged();
    /// The list's player now plays `channel`.
    void switched(const PlayerRequest &channel);
    /// The channel is given up on.
    void failed(const QString &message);

private:
    void showQualities(const PlayerRequest &request);
    void followSharedFailure();

    QPointer<AbstractMediaPlayer> m_player;
    QPointer<LiveReconnector> m_reconnector;
    QPointer<ChannelSwitcher> m_switcher;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_handedOver = false;
    bool m_leaving = false;
    bool m_errorShown = false;
    QList<QualityVariant> m_variants;
    std::function<void(const QualityVariant &)> m_onQualityChosen;
    QString m_selectedVariantId;
    QualityOptionModel m_qualityOptions;
};
