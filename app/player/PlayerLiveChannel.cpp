#include "player/PlayerLiveChannel.h"

using namespace Qt::StringLiterals;

PlayerLiveChannel::PlayerLiveChannel(QObject *parent) : QObject(parent) {}

void PlayerLiveChannel::setChannel(const PlayerRequest &request)
{
    showQualities(request);
    if (m_switcher == request.channelSwitcher)
        return;
    if (m_switcher)
        disconnect(m_switcher, nullptr, this, nullptr);
    m_switcher = request.channelSwitcher;
    if (m_switcher)
        connect(m_switcher, &ChannelSwitcher::availabilityChanged, this, &PlayerLiveChannel::availabilityChanged);
}

void PlayerLiveChannel::showQualities(const PlayerRequest &request)
{
    m_variants = request.qualityVariants;
    m_onQualityChosen = request.onQualityChosen;
    m_qualityOptions.setOptions(QualityOptionModel::optionsOf(m_variants, bool(m_onQualityChosen)));
    if (m_selectedVariantId != request.channelId()) {
        m_selectedVariantId = request.channelId();
        Q_EMIT selectedVariantIdChanged();
    }
}

void PlayerLiveChannel::attach(AbstractMediaPlayer *player, bool handedOver)
{
    m_player = player;
    m_handedOver = handedOver;
    m_reconnector = LiveReconnector::of(player);
    m_subscriptions << connect(m_reconnector, &LiveReconnector::reconnectingChanged, this,
                               &PlayerLiveChannel::reconnectingChanged);
    m_subscriptions << connect(m_reconnector, &LiveReconnector::gaveUpWith, this, &PlayerLiveChannel::failed);
    followSharedFailure();
}

void PlayerLiveChannel::detach()
{
    for (const auto &connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
}

void PlayerLiveChannel::followSharedFailure()
{
    // A channel the list's preview gave up on opens here with its error and "Tentar de novo", not as
    // a black page; one that fails while the page is open shows it too.
    if (!sharesListPlayer())
        return;
    const auto follow = [this] {
        if (m_switcher && m_switcher->channelFailed())
            Q_EMIT failed(u"the channel is unavailable on the shared player"_s);
    };
    m_subscriptions << connect(m_switcher, &ChannelSwitcher::channelFailedChanged, this, follow);
    follow();
}

void PlayerLiveChannel::setLeaving()
{
    m_leaving = true;
}

void PlayerLiveChannel::setErrorShown(bool shown)
{
    if (m_errorShown == shown)
        return;
    const bool was = reconnecting();
    m_errorShown = shown;
    if (reconnecting() != was)
        Q_EMIT reconnectingChanged();
}

bool PlayerLiveChannel::reconnecting() const
{
    return m_reconnector && m_reconnector->reconnecting() && !m_errorShown;
}

bool PlayerLiveChannel::sharesListPlayer() const
{
    return m_switcher && m_handedOver && m_player;
}

bool PlayerLiveChannel::canSwitch(int delta) const
{
    // The switcher starts the new channel on the list's own player, which this page shows only when
    // it was handed over.
    return sharesListPlayer() && !m_leaving && m_switcher->canSwitch(delta);
}

bool PlayerLiveChannel::retryThroughList()
{
    // The list's preview starts its channel again from the beginning, and drops its own "unavailable".
    return sharesListPlayer() && m_switcher->retryChannel();
}

void PlayerLiveChannel::switchChannel(int delta)
{
    if (delta == 0 || !canSwitch(delta))
        return;
    if (const std::optional<PlayerRequest> channel = m_switcher->switchChannel(delta)) {
        showQualities(*channel);
        Q_EMIT switched(*channel);
    }
}

void PlayerLiveChannel::chooseVariant(const QString &channelId)
{
    for (const QualityVariant &variant : std::as_const(m_variants)) {
        if (variant.item.id() != channelId)
            continue;
        if (m_selectedVariantId != channelId) {
            m_selectedVariantId = channelId;
            Q_EMIT selectedVariantIdChanged();
        }
        if (m_onQualityChosen)
            m_onQualityChosen(variant);
        return;
    }
}
