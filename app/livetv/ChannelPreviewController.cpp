/*
 * Keeps one player, points it at one channel at a time and tracks whether its picture is loading,
 * shown or failed. previewChannel opens the stream and starts a timer; the player's log ends the
 * loading state, its errors go to the reconnector or to retryPreview, and markFailed closes the
 * attempt. Quality choices and full-screen requests reuse that same player. While m_channel is
 * null, errors and timeouts leave the state as it is and a retry does nothing.
 */
#include "livetv/ChannelPreviewController.h"

#include "base/Logging.h"
#include "playback/PlayerRequest.h"
#include "playback/RedirectCache.h"
#include "playback/StreamAddress.h"

using namespace Qt::StringLiterals;

namespace {

/// A channel as the console names it; a nameless one says so.
QString describe(const CatalogItem &channel)
{
    const QString name = channel.name().trimmed();
    return name.isEmpty() ? u"no name"_s : name;
}

} // namespace

ChannelPreviewController::ChannelPreviewController(QObject *parent)
    : QObject(parent)
    , m_factory([](QObject *owner) -> AbstractMediaPlayer * {
        return MediaPlayer::createPlayer(MediaPlayer::LogLevel::Verbose, owner);
    })
{
    m_pictureWait.setSingleShot(true);
    m_pictureWait.setInterval(defaultPictureWait);
    connect(&m_pictureWait, &QTimer::timeout, this, &ChannelPreviewController::reportMissingPicture);
}

ChannelPreviewController::~ChannelPreviewController()
{
    if (m_player)
        m_player->dispose();
}

void ChannelPreviewController::setSurface(QQuickItem *surface)
{
    if (m_surface == surface)
        return;
    m_surface = surface;
    Q_EMIT surfaceChanged();
}

void ChannelPreviewController::setVariants(QList<QualityVariant> variants)
{
    m_variants = std::move(variants);
    // The chip's choice comes back through chooseQuality.
    m_qualityOptions.setOptions(QualityOptionModel::optionsOf(m_variants, true));
}

// Sets m_player last, so a factory that returns null leaves it empty and the next call tries
// again.
void ChannelPreviewController::preparePreviewPlayer()
{
    if (m_player)
        return;
    AbstractMediaPlayer *player = m_factory ? m_factory(this) : nullptr;
    if (!player) {
        qCWarning(lcPreview).noquote() << u"erro: the preview player could not be created"_s;
        return;
    }
    player->setVolume(100);
    player->disableHardwareDecoding();
    player->applyStreamOptions();
    connect(player, &AbstractMediaPlayer::errorOccurred, this, &ChannelPreviewController::handleError);
    m_reconnector = LiveReconnector::of(player);
    connect(m_reconnector, &LiveReconnector::reconnectingChanged, this, &ChannelPreviewController::pictureChanged);
    connect(m_reconnector, &LiveReconnector::gaveUpWith, this, [this](const QString &message) {
        logPreviewError(message, secrets());
        // Giving up after the preview stopped, or after it was marked failed, changes nothing
        // beyond the log line above.
        if (!hasChannel() || m_failed)
            return;
        markFailed();
    });
    if (auto *mpv = qobject_cast<MediaPlayer *>(player)) {
        connect(mpv, &MediaPlayer::logMessage, this,
                [this](const QString &, const QString &, const QString &text) { handleLogLine(text); });
    }
    m_player = player;
    // Numbered across the process: one screen keeps one player whatever it plays.
    static int playersMade = 0;
    m_playerNumber = ++playersMade;
    Q_EMIT playerChanged();
}

void ChannelPreviewController::previewChannel(const CatalogItem &channel)
{
    if (channel.isNull())
        return;
    preparePreviewPlayer();
    if (!m_player)
        return;
    m_player->applyStreamOptions();
    // A new opening gets the whole recovery sequence again; usedResolvedUrl records which kind of
    // address it began with.
    m_flags.m3u8Tried = false;
    const PickedLiveUrl picked = pickLiveUrl(channel, m_credentials);
    m_flags.usedResolvedUrl = picked.usedResolvedUrl;
    m_player->open(MediaRequest::forLive(picked.url));
    // A drop after it played reopens the plain address: a redirect's target may not outlive it.
    if (m_reconnector)
        m_reconnector->watch(streamUrl(channel, m_credentials));

    m_channel = channel;
    setVariants(m_catalog.isNull() ? QList<QualityVariant>() : qualityVariants(channel, m_catalog));
    m_loading = true;
    m_failed = false;
    // Starting a running timer restarts it, so after a quick zap the new channel still gets the
    // full wait.
    m_pictureWait.start();
    qCInfo(lcPreview).noquote() << u"channel %1 (%2) on player %3"_s.arg(channel.id(), describe(channel),
                                                                         QString::number(m_playerNumber));
    Q_EMIT channelChanged();
    Q_EMIT pictureChanged();
}

void ChannelPreviewController::retry()
{
    if (hasChannel())
        previewChannel(m_channel);
}

void ChannelPreviewController::chooseQuality(const QString &streamId)
{
    for (const QualityVariant &variant : std::as_const(m_variants)) {
        if (variant.item.id() == streamId) {
            chooseQualityVariant(variant);
            // The call may have replaced m_variants, the list under this loop, so going on would
            // use dead iterators.
            return;
        }
    }
}

void ChannelPreviewController::chooseQualityVariant(const QualityVariant &variant)
{
    if (!hasChannel() || variant.item.id() == m_channel.id())
        return;
    const QString name = m_channel.name();
    // A variant without a logo borrows the one on show.
    const std::optional<QString> logo = variant.item.icon() ? variant.item.icon() : m_channel.icon();
    const CatalogItem &source = variant.item;
    // Stream 102 chosen while 101 plays keeps the name on show but brings its own id, category and
    // extension. The item is built in full before previewChannel, which replaces the list that
    // variant may refer to.
    const CatalogItem renamed(source.kind(), source.id(), name, logo, source.extension(), source.categoryId(),
                              source.added(), source.rating());
    // The chips stay those of the channel's base name.
    QList<QualityVariant> variants = m_variants;
    // previewChannel looks the variants up again from the renamed item, so the copy taken above is
    // put back after it.
    previewChannel(renamed);
    setVariants(std::move(variants));
}

void ChannelPreviewController::openChannelFullScreen(const CatalogItem &channel)
{
    if (!hasChannel() || !isSameChannel(m_channel, channel))
        previewChannel(channel);
    // previewChannel returns early when no player could be made, so the channel is checked again
    // before anything is announced.
    if (!hasChannel() || !m_player)
        return;
    qCInfo(lcPreview).noquote() << u"full screen: channel %1 on player %2"_s.arg(m_channel.id(),
                                                                                QString::number(m_playerNumber));
    Q_EMIT fullScreenRequested(QVariant::fromValue(fullScreenRequest()));
}

PlayerRequest ChannelPreviewController::fullScreenRequest()
{
    return fullScreenRequestFor(m_channel);
}

PlayerRequest ChannelPreviewController::fullScreenRequestFor(const CatalogItem &channel)
{
    PlayerRequest request = PlayerRequest::forLiveChannel(channel, m_credentials);
    request.fromLiveScreen = true;
    request.startSeconds = 0;
    request.handedPlayer = mediaPlayer() ? mediaPlayer() : m_player.data();
    request.handedSurface = m_surface;
    // The previewed channel keeps the chips on show, which a quality choice may have carried over
    // from another item; a different channel gets a fresh lookup.
    if (hasChannel() && channel.id() == m_channel.id())
        request.qualityVariants = m_variants;
    else if (!m_catalog.isNull())
        request.qualityVariants = qualityVariants(channel, m_catalog);
    request.channelSwitcher = m_switcher;
    QPointer<ChannelPreviewController> self(this);
    // The request may outlive this controller, so the callback holds a guarded pointer instead of
    // this.
    request.onQualityChosen = [self](const QualityVariant &variant) {
        if (self)
            self->chooseQualityVariant(variant);
    };
    return request;
}

void ChannelPreviewController::openFullScreen()
{
    if (hasChannel())
        openChannelFullScreen(m_channel);
}

void ChannelPreviewController::stopPreview()
{
    if (!hasChannel())
        return;
    if (m_reconnector)
        m_reconnector->forget();
    if (auto *mpv = mediaPlayer())
        mpv->stop();
    // Cleared before the signals go out, so a listener reading hasChannel already sees none.
    m_channel = CatalogItem();
    setVariants({});
    m_loading = false;
    m_failed = false;
    m_pictureWait.stop();
    qCInfo(lcPreview).noquote() << u"stopped"_s;
    Q_EMIT channelChanged();
    Q_EMIT pictureChanged();
}

void ChannelPreviewController::handleLogLine(const QString &text)
{
    // The loading guard lets one such line through per opening; the same words after a
    // reconnection are ignored.
    if (m_loading && text.contains(u"first video frame"_s)) {
        m_loading = false;
        m_pictureWait.stop();
        qCInfo(lcPreview).noquote() << u"first picture of channel %1"_s.arg(m_channel.id());
        Q_EMIT pictureChanged();
    }
}

QStringList ChannelPreviewController::secrets() const
{
    return {m_credentials.username(), m_credentials.password()};
}

// Each error is logged, but recovery belongs to one side at a time: the reconnector once it
// handles errors, retryPreview before that. m_flags lives across calls, so successive errors carry
// on from what was already tried, until Unavailable ends the attempt.
void ChannelPreviewController::handleError(const QString &message)
{
    logPreviewError(message, secrets());
    if (!hasChannel() || m_failed || !m_player)
        return;
    // A channel that had played is brought back (or given up on) by the reconnector.
    if (m_reconnector && m_reconnector->handlesErrors())
        return;
    const QString plain = streamUrl(m_channel, m_credentials);
    if (retryPreview(*m_player, m_flags, m_channel.id(), plain) == PreviewRecovery::Unavailable)
        markFailed();
}

// Only writes to the log: m_loading stays set, so a late picture still counts. The seconds come
// from a whole-number division, 10000 ms giving 10 and 1500 ms giving 1.
void ChannelPreviewController::reportMissingPicture()
{
    if (!hasChannel() || !m_loading || m_failed || !m_player)
        return;
    const QString why = m_player->buffering() ? u"no data has come from the stream"_s
                                               : u"the stream plays without a picture"_s;
    qCWarning(lcPreview).noquote() << u"no picture from channel %1 after %2 s: %3"_s.arg(
                                          m_channel.id(), QString::number(m_pictureWait.interval() / 1000), why);
}

void ChannelPreviewController::markFailed()
{
    // Further errors are logged but not acted on while this is set; previewChannel and stopPreview
    // clear it.
    m_failed = true;
    m_loading = false;
    m_pictureWait.stop();
    qCInfo(lcPreview).noquote() << u"channel %1 unavailable"_s.arg(m_channel.id());
    Q_EMIT pictureChanged();
}
