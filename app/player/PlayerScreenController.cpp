#include "player/PlayerScreenController.h"

#include "base/Timeouts.h"
#include "playback/ChannelSwitcher.h"
#include "playback/MediaPlayer.h"
#include "player/PlayerScreenRegistry.h"
#include "player/PlayerText.h"
#include "settings/SkipIntroSetting.h"
#include "text/TitleDetails.h"
#include "text/TitleText.h"
#include "ui/CoverPipeline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto defaultHideDelay = 4500ms;
constexpr auto defaultLabelDelay = 1200ms;
constexpr auto defaultProgressInterval = 15s;
constexpr auto openEpisodesStillLimit = 1500ms;
constexpr auto chooseSeasonStillLimit = 2500ms;
constexpr int stillDecodeWidth = 400;

QCoro::Task<SeriesInfo> seriesInfoOf(QPointer<AppScope> scope, QString seriesId)
{
    if (!scope)
        throw std::runtime_error("signed out");
    auto asking = scope->titleDetails()->seriesInfo(seriesId);
    co_return co_await std::move(asking);
}

PlayerScreenController::Dependencies defaultDependencies(PlayerScreenController *controller)
{
    PlayerScreenController::Dependencies deps;
    deps.credentials = [controller]() -> std::optional<ServerCredentials> {
        if (AppScope *scope = controller->scope())
            return scope->credentials();
        return std::nullopt;
    };
    deps.seriesInfo = [controller](QString seriesId) {
        return seriesInfoOf(controller->scope(), std::move(seriesId));
    };
    deps.warmUpStills = [](QStringList stills, std::chrono::milliseconds limit,
                           QPointer<QObject> context) -> QCoro::Task<void> {
        QList<CoverRequest> pairs;
        for (const QString &still : stills)
            pairs.append(CoverRequest{still, stillDecodeWidth});
        co_await CoverPipeline::instance().warmUp(pairs, limit, context);
    };
    deps.progress = &ProgressStore::instance();
    deps.createPlayer = [](QObject *parent) -> AbstractMediaPlayer * {
        return MediaPlayer::createPlayer(MediaPlayer::LogLevel::Error, parent);
    };
    return deps;
}

} // namespace

PlayerScreenController::PlayerScreenController(QObject *parent)
    : QObject(parent), m_deps(defaultDependencies(this))
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(defaultHideDelay);
    m_labelTimer.setSingleShot(true);
    m_labelTimer.setInterval(defaultLabelDelay);
    m_progressTimer.setInterval(defaultProgressInterval);
    connect(&m_hideTimer, &QTimer::timeout, this, &PlayerScreenController::onHideTimeout);
    connect(&m_labelTimer, &QTimer::timeout, this, [this] {
        m_volumeLabelVisible = false;
        m_transientLabel.clear();
        Q_EMIT labelChanged();
    });
    connect(&m_progressTimer, &QTimer::timeout, this, &PlayerScreenController::saveProgress);
    connect(&SkipIntroSetting::instance(), &SkipIntroSetting::secondsChanged, this,
            &PlayerScreenController::updateSkipIntroOffered);
}

PlayerScreenController::~PlayerScreenController()
{
    release();
}

void PlayerScreenController::release()
{
    if (m_released)
        return;
    m_released = true;
    PlayerScreenRegistry::instance().remove(this);
    m_progressTimer.stop();
    m_hideTimer.stop();
    m_labelTimer.stop();
    saveProgress();
    if (m_deps.progress)
        m_deps.progress->flush(); // the periodic saves are coalesced; the last one is written now
    for (const auto &connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
    if (m_player && !m_handedOver) {
        m_player->dispose();
        delete m_player.data();
    }
    if (fullScreen() && !m_exiting)
        switchFullScreen(false);
}

void PlayerScreenController::setDependencies(Dependencies dependencies)
{
    const Dependencies defaults = defaultDependencies(this);
    m_deps = std::move(dependencies);
    if (!m_deps.credentials)
        m_deps.credentials = defaults.credentials;
    if (!m_deps.seriesInfo)
        m_deps.seriesInfo = defaults.seriesInfo;
    if (!m_deps.warmUpStills)
        m_deps.warmUpStills = defaults.warmUpStills;
    if (!m_deps.progress)
        m_deps.progress = defaults.progress;
    if (!m_deps.createPlayer)
        m_deps.createPlayer = defaults.createPlayer;
}

void PlayerScreenController::setTimerIntervals(std::chrono::milliseconds hide, std::chrono::milliseconds label,
                                               std::chrono::milliseconds progress)
{
    m_hideTimer.setInterval(hide);
    m_labelTimer.setInterval(label);
    m_progressTimer.setInterval(progress);
}

void PlayerScreenController::setRequest(const PlayerRequest &request)
{
    if (m_started)
        return; // a page plays one request; the episode switch makes a new page
    m_request = request;
    m_aspectMode = request.isLive ? 1 : 0;
    m_selectedVariantId = request.channelId();
    m_qualityOptions.setOptions(
        QualityOptionModel::optionsOf(request.qualityVariants, bool(request.onQualityChosen)));
    Q_EMIT requestChanged();
    Q_EMIT pictureChanged();
    Q_EMIT selectedVariantIdChanged();
    Q_EMIT navigationChanged();
    updateSkipIntroOffered();
    if (m_request.channelSwitcher) {
        connect(m_request.channelSwitcher, &ChannelSwitcher::availabilityChanged, this,
                &PlayerScreenController::navigationChanged, Qt::UniqueConnection);
    }
}

void PlayerScreenController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

QStringList PlayerScreenController::secrets() const
{
    if (!m_scope)
        return {};
    return {m_scope->credentials().username(), m_scope->credentials().password()};
}

// --- Start and mirroring ---------------------------------------------------------------------------

void PlayerScreenController::start()
{
    if (m_started || m_released)
        return;
    m_started = true;
    if (m_request.handedPlayer && !m_request.handedPlayer->isDisposed()) {
        m_player = m_request.handedPlayer.data();
        m_handedOver = true;
    } else {
        m_player = m_deps.createPlayer(this);
    }
    // The page's surface binds to the player now, so its settings go ahead of the opening below.
    Q_EMIT playerChanged();
    Q_EMIT navigationChanged();
    if (m_player) {
        subscribe();
        if (m_handedOver) {
            const PlayerState &state = m_player->currentState();
            m_playing = state.playing;
            m_buffering = state.buffering;
            m_tracks = state.tracks;
            m_audioTrack = state.audioTrack;
            m_subtitleTrack = state.subtitleTrack;
            Q_EMIT playbackChanged();
            updateMenu();
            followSharedFailure();
        } else {
            m_player->disableHardwareDecoding();
            m_player->applyStreamOptions();
            std::optional<double> start;
            if (m_request.startSeconds >= 1)
                start = m_request.startSeconds;
            if (m_request.isLive) {
                m_player->open(MediaRequest::forLive(m_request.url));
                LiveReconnector::of(m_player)->watch(m_request.url);
            } else {
                m_player->open(MediaRequest::withBrowserAgent(m_request.url, start));
            }
        }
    } else {
        setPlaybackError(u"libmpv is unavailable"_s);
    }
    if (!m_request.progressKey.isEmpty())
        m_progressTimer.start();
    restartHideTimer();
    if (m_player)
        PlayerScreenRegistry::instance().add(this);
    if (!m_request.isLive && !m_request.seriesId.isEmpty())
        loadSeriesData();
}

void PlayerScreenController::subscribe()
{
    AbstractMediaPlayer *player = m_player;
    if (m_request.isLive) {
        m_reconnector = LiveReconnector::of(player);
        m_subscriptions << connect(m_reconnector, &LiveReconnector::reconnectingChanged, this,
                                   &PlayerScreenController::errorChanged);
        m_subscriptions << connect(m_reconnector, &LiveReconnector::gaveUpWith, this, [this](const QString &message) {
            if (!m_exiting)
                setPlaybackError(message);
        });
    }
    m_subscriptions << connect(player, &AbstractMediaPlayer::errorOccurred, this,
                               &PlayerScreenController::onPlayerError);
    m_subscriptions << connect(player, &AbstractMediaPlayer::playingChanged, this, [this] {
        m_playing = m_player->playing();
        if (m_playing)
            restartHideTimer();
        Q_EMIT playbackChanged();
    });
    m_subscriptions << connect(player, &AbstractMediaPlayer::bufferingChanged, this, [this] {
        m_buffering = m_player->buffering();
        Q_EMIT playbackChanged();
    });
    m_subscriptions << connect(player, &AbstractMediaPlayer::positionChanged, this, [this] {
        m_position = m_player->position();
        Q_EMIT positionChanged();
        updateSkipIntroOffered();
    });
    m_subscriptions << connect(player, &AbstractMediaPlayer::durationChanged, this, [this] {
        m_duration = m_player->duration();
        Q_EMIT playbackChanged();
        Q_EMIT positionChanged();
        updateSkipIntroOffered();
    });
    m_subscriptions << connect(player, &AbstractMediaPlayer::tracksChanged, this, [this] {
        m_tracks = m_player->tracks();
        updateMenu();
    });
    m_subscriptions << connect(player, &AbstractMediaPlayer::currentTracksChanged, this, [this] {
        m_audioTrack = m_player->audioTrack();
        m_subtitleTrack = m_player->subtitleTrack();
        Q_EMIT playbackChanged();
        updateMenu();
    });
}

void PlayerScreenController::onPlayerError(const QString &message)
{
    logPlayerError(message, secrets());
    if (!m_player || m_exiting)
        return;
    // A live stream that had played is brought back (or given up on) by the reconnector.
    if (m_reconnector && m_reconnector->handlesErrors())
        return;
    if (retryFullScreen(*m_player, m_flags, m_request.isLive, m_request.url))
        return;
    setPlaybackError(message);
}

void PlayerScreenController::followSharedFailure()
{
    // A channel the list's preview gave up on opens here with its error and "Tentar de novo", not as
    // a black page; one that fails while the page is open shows it too.
    if (!sharesListPlayer())
        return;
    const auto follow = [this] {
        if (!m_exiting && m_request.channelSwitcher && m_request.channelSwitcher->channelFailed())
            setPlaybackError(u"the channel is unavailable on the shared player"_s);
    };
    m_subscriptions << connect(m_request.channelSwitcher, &ChannelSwitcher::channelFailedChanged, this, follow);
    follow();
}

bool PlayerScreenController::sharesListPlayer() const
{
    return m_request.isLive && m_request.channelSwitcher && m_handedOver && m_player;
}

bool PlayerScreenController::reconnecting() const
{
    return m_reconnector && m_reconnector->reconnecting() && m_playbackError.isEmpty();
}

void PlayerScreenController::setPlaybackError(const QString &message)
{
    if (m_playbackError == message)
        return;
    m_playbackError = message;
    Q_EMIT errorChanged();
    updateSkipIntroOffered();
}

QCoro::Task<void> PlayerScreenController::loadSeriesData()
{
    QPointer<PlayerScreenController> self(this);
    SeriesInfo info;
    try {
        info = co_await m_deps.seriesInfo(m_request.seriesId);
    } catch (...) {
        // Without the series the episode features stay off.
        co_return;
    }
    if (!self)
        co_return;
    m_episodes = info.episodes;
    Q_EMIT navigationChanged();
    if (const std::optional<Episode> current = currentEpisode())
        m_currentSeason = current->season;
    else
        m_currentSeason = m_episodes.isEmpty() ? 0 : m_episodes.constFirst().season;
    updateEpisodeModels();
    Q_EMIT episodesChanged();
}

// --- Controls --------------------------------------------------------------------------------------

void PlayerScreenController::restartHideTimer()
{
    m_hideTimer.start();
}

void PlayerScreenController::onHideTimeout()
{
    // Buffering counts as not playing: a stream waiting for data keeps its controls.
    if (!m_playing || m_buffering || m_openMenu != PlayerMenuModel::Kind::None || m_episodesOpen
        || m_dragFraction)
        return;
    setControlsVisible(false);
}

void PlayerScreenController::setControlsVisible(bool visible)
{
    if (m_controlsVisible == visible)
        return;
    m_controlsVisible = visible;
    Q_EMIT controlsChanged();
}

void PlayerScreenController::showControls()
{
    setControlsVisible(true);
    restartHideTimer();
}

void PlayerScreenController::setExiting()
{
    if (m_exiting)
        return;
    m_exiting = true;
    Q_EMIT controlsChanged();
    Q_EMIT navigationChanged();
}

void PlayerScreenController::closePlayer()
{
    if (m_exiting)
        return;
    setExiting();
    // The page may outlive the pop for a while: the position it closed at is written now.
    saveProgress();
    if (m_deps.progress)
        m_deps.progress->flush();
    Q_EMIT closeRequested();
    if (fullScreen())
        switchFullScreen(false);
}

void PlayerScreenController::setFullScreen(bool fullScreen)
{
    if (m_fullScreen == fullScreen)
        return;
    m_fullScreen = fullScreen;
    Q_EMIT fullScreenChanged();
}

void PlayerScreenController::switchFullScreen(bool on)
{
    Q_EMIT fullScreenSwitchRequested(on);
}

void PlayerScreenController::backAction()
{
    if (m_episodesOpen) {
        setEpisodesOpen(false);
        restartHideTimer();
        return;
    }
    if (m_openMenu != PlayerMenuModel::Kind::None) {
        closeMenu();
        return;
    }
    if (fullScreen() && !m_request.fromLiveScreen) {
        switchFullScreen(false);
        return;
    }
    closePlayer();
}

void PlayerScreenController::fullScreenAction()
{
    if (m_request.fromLiveScreen) {
        // The live TV screen is the way back out of full screen.
        closePlayer();
        return;
    }
    switchFullScreen(!fullScreen());
}

void PlayerScreenController::toggleFullScreen()
{
    switchFullScreen(!fullScreen());
}

bool PlayerScreenController::handlesKey(int key, int modifiers) const
{
    const int held = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    // "+" needs Shift on many layouts; Shift still counts as held for every other key.
    if (key == Qt::Key_Plus && (held & ~int(Qt::ShiftModifier)) == 0)
        return true;
    if (held)
        return false;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Space:
    case Qt::Key_F11:
    case Qt::Key_F:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_M:
    case Qt::Key_Minus:
    case Qt::Key_9:
    case Qt::Key_0:
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return canSwitchChannel(1) || canSwitchChannel(-1);
    default:
        return false;
    }
}

bool PlayerScreenController::handleKey(int key, int modifiers)
{
    if (!handlesKey(key, modifiers))
        return false;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        backAction();
        return true;
    case Qt::Key_Space:
        togglePlayPause();
        return true;
    case Qt::Key_F11:
    case Qt::Key_F:
        fullScreenAction();
        return true;
    case Qt::Key_Left:
        seekBy(-10);
        return true;
    case Qt::Key_Right:
        seekBy(10);
        return true;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        // A live page opened from a channel list zaps, like the list itself: up is the channel above.
        if (canSwitchChannel(-1))
            switchChannel(-1);
        else if (key == Qt::Key_Up)
            setVolumeLevel(m_volume + 5);
        return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (canSwitchChannel(1))
            switchChannel(1);
        else if (key == Qt::Key_Down)
            setVolumeLevel(m_volume - 5);
        return true;
    case Qt::Key_M:
        toggleMute();
        return true;
    // The volume on every page, also where Up and Down zap.
    case Qt::Key_Plus:
    case Qt::Key_0:
        setVolumeLevel(m_volume + 5);
        return true;
    case Qt::Key_Minus:
    case Qt::Key_9:
        setVolumeLevel(m_volume - 5);
        return true;
    default:
        return false;
    }
}

void PlayerScreenController::wheel(double verticalDelta)
{
    setVolumeLevel(m_volume + (verticalDelta > 0 ? 5 : -5));
}

void PlayerScreenController::pictureClicked()
{
    m_clickToggledPlayback = false;
    if (m_episodesOpen) {
        setEpisodesOpen(false);
    } else if (m_openMenu != PlayerMenuModel::Kind::None) {
        closeMenu();
    } else if (m_request.isLive) {
        showControls();
    } else {
        togglePlayPause();
        m_clickToggledPlayback = true;
    }
}

void PlayerScreenController::pictureDoubleClicked()
{
    if (m_clickToggledPlayback && m_player)
        m_player->playOrPause();
    m_clickToggledPlayback = false;
    fullScreenAction();
}

void PlayerScreenController::togglePlayPause()
{
    if (m_player)
        m_player->playOrPause();
    showControls();
}

void PlayerScreenController::seekBy(double seconds)
{
    const double target = std::max(0.0, m_position + seconds);
    if (m_player)
        m_player->seek(qint64(std::llround(target * 1000)));
    showControls();
}

void PlayerScreenController::setVolumeLevel(double level)
{
    m_volume = int(std::lround(std::clamp(level, 0.0, 100.0)));
    m_muted = false;
    if (m_player)
        m_player->setVolume(m_volume);
    showVolumeLabel();
}

void PlayerScreenController::toggleMute()
{
    m_muted = !m_muted;
    if (m_player)
        m_player->setVolume(m_muted ? 0 : m_volume);
    showVolumeLabel();
}

void PlayerScreenController::showVolumeLabel()
{
    m_labelTimer.stop();
    m_transientLabel.clear();
    m_volumeLabelVisible = true;
    m_labelTimer.start();
    Q_EMIT labelChanged();
}

QString PlayerScreenController::labelText() const
{
    if (!m_transientLabel.isEmpty())
        return m_transientLabel;
    if (m_muted)
        return u"Sem som"_s;
    return u"Volume %1%"_s.arg(m_volume);
}

// --- Time line -------------------------------------------------------------------------------------

QString PlayerScreenController::positionText() const
{
    if (m_dragFraction)
        return PlayerText::formatTime(m_duration * *m_dragFraction);
    return PlayerText::formatTime(m_position);
}

QString PlayerScreenController::durationText() const
{
    return PlayerText::formatTime(m_duration);
}

double PlayerScreenController::sliderValue() const
{
    if (m_dragFraction)
        return *m_dragFraction;
    if (m_duration <= 0)
        return 0;
    return std::clamp(m_position / m_duration, 0.0, 1.0);
}

void PlayerScreenController::dragTo(double fraction)
{
    m_dragFraction = std::clamp(fraction, 0.0, 1.0);
    Q_EMIT positionChanged();
}

void PlayerScreenController::endDrag()
{
    if (!m_dragFraction)
        return;
    const double target = m_duration * *m_dragFraction;
    m_dragFraction.reset();
    if (m_player)
        m_player->seek(qint64(std::llround(target * 1000)));
    restartHideTimer();
    Q_EMIT positionChanged();
}

void PlayerScreenController::seekToFraction(double fraction)
{
    const double target = m_duration * std::clamp(fraction, 0.0, 1.0);
    if (m_player)
        m_player->seek(qint64(std::llround(target * 1000)));
    restartHideTimer();
}

// --- Progress --------------------------------------------------------------------------------------

void PlayerScreenController::saveProgress()
{
    if (m_request.progressKey.isEmpty() || !m_player || !m_deps.progress)
        return;
    const PlayerState &state = m_player->currentState();
    const qint64 position = qint64(state.position);
    const qint64 duration = qint64(state.duration);
    if (duration <= 0)
        return;
    auto optionalText = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    m_deps.progress->recordProgress(m_request.progressKey, m_request.title, m_request.url, position, duration,
                                    optionalText(m_request.cover), optionalText(m_request.seriesId),
                                    optionalText(m_request.subtitle));
}

// --- Error panel -----------------------------------------------------------------------------------

QString PlayerScreenController::errorText() const
{
    return m_request.isLive ? u"Canal indisponível no momento."_s : u"Não foi possível reproduzir agora."_s;
}

void PlayerScreenController::retry()
{
    if (!m_player)
        return;
    const double reached = m_player->currentState().position;
    setPlaybackError({});
    m_buffering = true;
    Q_EMIT playbackChanged();
    // The list's preview starts its channel again from the beginning, and drops its own "unavailable".
    const bool retriedByList = sharesListPlayer() && m_request.channelSwitcher->retryChannel();
    if (retriedByList) {
        showControls();
        return;
    }
    if (m_request.isLive) {
        m_player->open(MediaRequest::forLive(m_request.url));
        LiveReconnector::of(m_player)->watch(m_request.url);
    } else {
        std::optional<double> start;
        if (reached > 0)
            start = reached;
        m_player->open(MediaRequest::withBrowserAgent(m_request.url, start));
    }
    showControls();
}

// --- Titles, picture, speed ------------------------------------------------------------------------

QString PlayerScreenController::titleLine() const
{
    if (m_request.subtitle.isEmpty())
        return m_request.title;
    const QString firstPart = m_request.subtitle.section(u"·"_s, 0, 0).trimmed();
    return m_request.title + u" · "_s + firstPart;
}

QString PlayerScreenController::speedButtonLabel() const
{
    return m_rate == 1.0 ? u"Velocidade"_s : PlayerText::speedNumber(m_rate) + u"×"_s;
}

VideoFit::Mode PlayerScreenController::fitMode() const
{
    return PlayerText::aspectModes[size_t(m_aspectMode)].fit;
}

double PlayerScreenController::forcedAspect() const
{
    return PlayerText::aspectModes[size_t(m_aspectMode)].forcedRatio;
}

void PlayerScreenController::cycleAspect()
{
    m_aspectMode = (m_aspectMode + 1) % int(PlayerText::aspectModes.size());
    m_labelTimer.stop();
    m_volumeLabelVisible = false;
    m_transientLabel = QString::fromUtf16(PlayerText::aspectModes[size_t(m_aspectMode)].name);
    m_labelTimer.start();
    Q_EMIT pictureChanged();
    Q_EMIT labelChanged();
}

void PlayerScreenController::chooseVariant(const QString &channelId)
{
    for (const QualityVariant &variant : std::as_const(m_request.qualityVariants)) {
        if (variant.item.id() != channelId)
            continue;
        if (m_selectedVariantId != channelId) {
            m_selectedVariantId = channelId;
            Q_EMIT selectedVariantIdChanged();
        }
        if (m_request.onQualityChosen)
            m_request.onQualityChosen(variant);
        return;
    }
}

// --- Menus -----------------------------------------------------------------------------------------

void PlayerScreenController::setOpenMenu(PlayerMenuModel::Kind menu)
{
    if (m_openMenu == menu)
        return;
    m_openMenu = menu;
    updateMenu();
    Q_EMIT openMenuChanged();
}

void PlayerScreenController::updateMenu()
{
    m_menu.update(m_openMenu, {m_tracks, m_audioTrack, m_subtitleTrack, m_rate});
}

void PlayerScreenController::showMenu(PlayerMenuModel::Kind menu)
{
    setOpenMenu(menu);
    m_hideTimer.stop();
}

void PlayerScreenController::closeMenu()
{
    setOpenMenu(PlayerMenuModel::Kind::None);
}

void PlayerScreenController::chooseMenuEntry(int index)
{
    const std::optional<PlayerMenuEntry> entry = m_menu.entryAt(index);
    if (!entry)
        return;
    switch (m_openMenu) {
    case PlayerMenuModel::Kind::Subtitles:
        if (m_player)
            m_player->setSubtitleTrack(entry->track);
        break;
    case PlayerMenuModel::Kind::Audio:
        if (m_player)
            m_player->setAudioTrack(entry->track);
        break;
    case PlayerMenuModel::Kind::Speed:
        if (m_player)
            m_player->setRate(entry->speed);
        if (m_rate != entry->speed) {
            m_rate = entry->speed;
            Q_EMIT rateChanged();
        }
        break;
    case PlayerMenuModel::Kind::None:
        return;
    }
    closeMenu();
    restartHideTimer();
}

// --- Skip intro ------------------------------------------------------------------------------------

bool PlayerScreenController::skipIntroOffered() const
{
    return PlayerText::skipIntroOffered({.live = m_request.isLive,
                                         .skipSeconds = SkipIntroSetting::instance().seconds(),
                                         .used = m_skipIntroUsed,
                                         .duration = m_duration,
                                         .position = m_position,
                                         .episodesOpen = m_episodesOpen,
                                         .playbackError = !m_playbackError.isEmpty()});
}

void PlayerScreenController::updateSkipIntroOffered()
{
    // The position moves several times a second; the button only cares when the offer flips.
    const bool offered = skipIntroOffered();
    if (offered == m_skipIntroOffered)
        return;
    m_skipIntroOffered = offered;
    Q_EMIT skipIntroOfferedChanged();
}

void PlayerScreenController::skipIntro()
{
    seekBy(SkipIntroSetting::instance().seconds());
    m_skipIntroUsed = true;
    updateSkipIntroOffered();
}

// --- Episodes --------------------------------------------------------------------------------------

QString PlayerScreenController::currentEpisodeId() const
{
    static const QString prefix = ProgressStore::episodeKey({});
    if (!m_request.progressKey.startsWith(prefix))
        return {};
    return m_request.progressKey.mid(prefix.size());
}

std::optional<Episode> PlayerScreenController::currentEpisode() const
{
    const QString id = currentEpisodeId();
    if (id.isEmpty())
        return std::nullopt;
    for (const Episode &episode : m_episodes) {
        if (episode.id == id)
            return episode;
    }
    return std::nullopt;
}

std::optional<Episode> PlayerScreenController::nextEpisode() const
{
    const QString id = currentEpisodeId();
    if (id.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i + 1 < m_episodes.size(); ++i) {
        if (m_episodes.at(i).id == id)
            return m_episodes.at(i + 1);
    }
    return std::nullopt;
}

std::optional<Episode> PlayerScreenController::previousEpisode() const
{
    const QString id = currentEpisodeId();
    if (id.isEmpty())
        return std::nullopt;
    for (qsizetype i = 1; i < m_episodes.size(); ++i) {
        if (m_episodes.at(i).id == id)
            return m_episodes.at(i - 1);
    }
    return std::nullopt;
}

void PlayerScreenController::playNextEpisode()
{
    if (const std::optional<Episode> next = nextEpisode())
        switchEpisode(*next);
}

std::optional<ServerCredentials> PlayerScreenController::credentials() const
{
    return m_deps.credentials ? m_deps.credentials() : std::nullopt;
}

void PlayerScreenController::switchEpisode(const Episode &episode)
{
    const int start = m_deps.progress ? m_deps.progress->positionOf(ProgressStore::episodeKey(episode.id)) : 0;
    const std::optional<ServerCredentials> account = credentials();
    if (!account)
        return;
    const PlayerRequest next =
        PlayerRequest::forEpisode(episode, m_request.title, m_request.seriesId, m_request.cover, *account, start);
    // The window stays in full screen across episodes.
    setExiting();
    Q_EMIT replaceRequested(next);
}

void PlayerScreenController::setEpisodesOpen(bool open)
{
    if (m_episodesOpen == open)
        return;
    m_episodesOpen = open;
    Q_EMIT episodesOpenChanged();
    updateSkipIntroOffered();
}

void PlayerScreenController::updateEpisodeModels()
{
    m_seasons.setEpisodes(m_episodes);
    m_seasons.setChosen(chosenSeason());
    m_episodeCards.setCards(
        EpisodeCardModel::cardsOf(m_episodes, m_currentSeason, currentEpisodeId(), m_progressEntries));
}

QStringList PlayerScreenController::stillsOfSeason(int season) const
{
    QStringList stills;
    for (const Episode &episode : m_episodes) {
        if (episode.season == season && episode.still && !isPlaceholderImage(*episode.still))
            stills.append(*episode.still);
    }
    return stills;
}

void PlayerScreenController::openEpisodes()
{
    openEpisodesTask();
}

QCoro::Task<void> PlayerScreenController::openEpisodesTask()
{
    QPointer<PlayerScreenController> self(this);
    saveProgress();
    ProgressMap map = m_deps.progress ? m_deps.progress->progressMap() : ProgressMap();
    const std::optional<Episode> current = currentEpisode();
    const int season = current ? current->season : m_currentSeason;
    co_await m_deps.warmUpStills(stillsOfSeason(season), openEpisodesStillLimit, QPointer<QObject>(this));
    if (!self)
        co_return;
    m_progressEntries = std::move(map);
    m_currentSeason = season;
    updateEpisodeModels();
    Q_EMIT episodesChanged();
    setOpenMenu(PlayerMenuModel::Kind::None);
    m_hideTimer.stop();
    setEpisodesOpen(true);
}

void PlayerScreenController::chooseSeason(int season)
{
    chooseSeasonTask(season);
}

QCoro::Task<void> PlayerScreenController::chooseSeasonTask(int season)
{
    QPointer<PlayerScreenController> self(this);
    m_shownSeason = season;
    m_seasons.setChosen(season);
    Q_EMIT episodesChanged();
    co_await m_deps.warmUpStills(stillsOfSeason(season), chooseSeasonStillLimit, QPointer<QObject>(this));
    // A later choice overtakes this one.
    if (!self || m_shownSeason != season)
        co_return;
    m_currentSeason = season;
    m_shownSeason.reset();
    updateEpisodeModels();
    Q_EMIT episodesChanged();
}

void PlayerScreenController::chooseEpisodeCard(int index)
{
    if (index < 0 || index >= m_episodeCards.cards().size())
        return;
    const QString id = m_episodeCards.cards().at(index).id;
    if (id == currentEpisodeId()) {
        backAction();
        return;
    }
    for (const Episode &episode : std::as_const(m_episodes)) {
        if (episode.id == id) {
            switchEpisode(episode);
            return;
        }
    }
}

// --- Next and previous -----------------------------------------------------------------------------

bool PlayerScreenController::canSwitchChannel(int delta) const
{
    // The switcher starts the new channel on the list's own player, which this page shows only when
    // it was handed over.
    return sharesListPlayer() && !m_exiting && m_request.channelSwitcher->canSwitch(delta);
}

bool PlayerScreenController::canGoNext() const
{
    if (m_request.isLive)
        return canSwitchChannel(1);
    return !m_exiting && nextEpisode().has_value();
}

bool PlayerScreenController::canGoPrevious() const
{
    if (m_request.isLive)
        return canSwitchChannel(-1);
    return !m_exiting && previousEpisode().has_value();
}

void PlayerScreenController::goNext()
{
    if (m_request.isLive)
        switchChannel(1);
    else if (!m_exiting)
        playNextEpisode();
}

void PlayerScreenController::goPrevious()
{
    if (m_request.isLive) {
        switchChannel(-1);
    } else if (!m_exiting) {
        if (const std::optional<Episode> previous = previousEpisode())
            switchEpisode(*previous);
    }
}

void PlayerScreenController::switchChannel(int delta)
{
    if (delta == 0 || !canSwitchChannel(delta))
        return;
    if (const std::optional<PlayerRequest> channel = m_request.channelSwitcher->switchChannel(delta))
        adoptChannel(*channel);
}

void PlayerScreenController::adoptChannel(const PlayerRequest &channel)
{
    // The page stays (same player, surface and way back); what it shows is the new channel's.
    m_request.url = channel.url;
    m_request.title = channel.title;
    m_request.subtitle = channel.subtitle;
    m_request.channel = channel.channel;
    m_request.qualityVariants = channel.qualityVariants;
    m_request.onQualityChosen = channel.onQualityChosen;
    m_flags = LiveRecoveryFlags();
    m_selectedVariantId = m_request.channelId();
    m_qualityOptions.setOptions(
        QualityOptionModel::optionsOf(m_request.qualityVariants, bool(m_request.onQualityChosen)));
    setPlaybackError({});
    // The list's player says whether it waits for data: the new stream opens (and says so) once the
    // keys settle, and a zap back to the channel still playing opens nothing.
    m_buffering = m_player ? m_player->buffering() : true;
    Q_EMIT requestChanged();
    Q_EMIT selectedVariantIdChanged();
    Q_EMIT playbackChanged();
    Q_EMIT navigationChanged();
    showControls();
}
