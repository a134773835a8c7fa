/*
 * Runs one playback page from start to teardown: it takes over a handed player or makes its own,
 * copies that player's state for the page, and turns clicks, keys and player signals into
 * playback, navigation and window requests. A request has to be set before start(), which binds
 * the player to the overlay, menus and seek bar, subscribes, and then opens the stream. Two flags
 * steer the end: m_exiting marks a page that is closing or being replaced, while m_released marks
 * one whose playback has been torn down. Series data and the episode panel are handled by
 * coroutines that check after each wait whether the page still exists. Live pages change channel
 * in place, whereas an episode change asks for a new page.
 */
#include "player/PlayerScreenController.h"

#include "playback/LiveReconnector.h"
#include "playback/MediaPlayer.h"
#include "player/PlayerScreenRegistry.h"
#include "text/TitleDetails.h"

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto defaultProgressInterval = 15s;
// Upper limit on the delay between asking for the episode panel and seeing it: openEpisodesTask
// waits this long at most for the stills of the season.
constexpr auto openEpisodesStillLimit = 1500ms;

// Both parameters are taken by value, so they live in the coroutine's frame while it waits. The
// scope is used before the wait and not after it.
QCoro::Task<SeriesInfo> seriesInfoOf(QPointer<AppScope> scope, QString seriesId)
{
    // The exception surfaces where the task is awaited; loadSeriesData catches it and leaves the
    // episode features off.
    if (!scope)
        throw std::runtime_error("signed out");
    auto asking = scope->titleDetails()->seriesInfo(seriesId);
    co_return co_await std::move(asking);
}

} // namespace

PlayerScreenController::PlayerScreenController(QObject *parent)
    : QObject(parent)
{
    // Fills in the default services, so the page works even when setDependencies is not called
    // from outside.
    setDependencies({});
    m_overlay.setPage(overlayPage());
    m_progressTimer.setInterval(defaultProgressInterval);
    connect(&m_live, &PlayerLiveChannel::availabilityChanged, this, &PlayerScreenController::navigationChanged);
    connect(&m_live, &PlayerLiveChannel::switched, this, &PlayerScreenController::adoptChannel);
    // Once the page is leaving, a failed channel must not bring up the error panel.
    connect(&m_live, &PlayerLiveChannel::failed, this, [this](const QString &message) {
        if (!m_exiting)
            setPlaybackError(message);
    });
    connect(&m_progressTimer, &QTimer::timeout, this, &PlayerScreenController::saveProgress);
}

PlayerScreenController::~PlayerScreenController()
{
    // The overlay, timers and live part are still alive in the destructor's body, which release()
    // needs. If the page has already called it, this does nothing.
    release();
}

// The order matters: the position is saved while the player still exists, the subscriptions are
// dropped before the player is disposed so that its last signals do not reach this page, and full
// screen is dealt with last.
void PlayerScreenController::release()
{
    if (m_released)
        return;
    m_released = true;
    PlayerScreenRegistry::instance().remove(this);
    m_progressTimer.stop();
    m_overlay.stop();
    saveProgress();
    if (m_deps.progress)
        m_deps.progress->flush(); // the periodic saves are coalesced; the last one is written now
    for (const auto &connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
    m_live.detach();
    // A handed-over player belongs to whoever handed it over and keeps running. The page's own
    // player is deleted here rather than left to its QObject parent, so playback ends at release()
    // even if the page lives on.
    if (m_player && !m_handedOver) {
        m_player->dispose();
        delete m_player.data();
    }
    // When m_exiting is set, either closePlayer has already asked to leave full screen or an
    // episode switch wants to keep it.
    if (fullScreen() && !m_exiting)
        switchFullScreen(false);
}

void PlayerScreenController::setDependencies(Dependencies dependencies)
{
    // The whole set is replaced: a member left unset in the new one falls back to its default
    // below, not to the value set by an earlier call.
    m_deps = std::move(dependencies);
    if (!m_deps.progress)
        m_deps.progress = &ProgressStore::instance();
    // m_scope is read when the series is asked for, so a scope that arrives after construction is
    // still used.
    if (!m_deps.seriesInfo)
        m_deps.seriesInfo = [this](QString seriesId) { return seriesInfoOf(m_scope, std::move(seriesId)); };
    m_navigator.setWarmUp(m_deps.warmUpStills);
}

void PlayerScreenController::setTimerIntervals(std::chrono::milliseconds hide, std::chrono::milliseconds label,
                                               std::chrono::milliseconds progress)
{
    m_overlay.setTimerIntervals(hide, label);
    m_progressTimer.setInterval(progress);
}

void PlayerScreenController::setRequest(const PlayerRequest &request)
{
    if (m_started)
        return; // a page plays one request; the episode switch makes a new page
    m_request = request;
    m_overlay.setAspectMode(request.isLive ? 1 : 0);
    m_live.setChannel(request);
    m_seekBar.setLive(request.isLive);
    Q_EMIT requestChanged();
    Q_EMIT navigationChanged();
}

void PlayerScreenController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

// Account texts that go to logPlayerError together with the message; the list is empty without a
// scope.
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
    // A handed player that was disposed in the meantime counts as none, and the page makes its
    // own.
    if (m_request.handedPlayer && !m_request.handedPlayer->isDisposed()) {
        m_player = m_request.handedPlayer.data();
        m_handedOver = true;
    } else {
        m_player = m_deps.createPlayer ? m_deps.createPlayer(this)
                                       : MediaPlayer::createPlayer(MediaPlayer::LogLevel::Error, this);
    }
    m_overlay.setPlayer(m_player);
    m_menus.setPlayer(m_player);
    m_seekBar.setPlayer(m_player);
    // The page's surface binds to the player now, so its settings go ahead of the opening below.
    Q_EMIT playerChanged();
    Q_EMIT navigationChanged();
    if (m_player) {
        // Subscribing comes before openStream so that signals sent during the opening are not
        // missed.
        subscribe();
        // A player taken over is already running, and its signals tell of later changes only, so
        // the present state is copied once here.
        if (m_handedOver) {
            const PlayerState &state = m_player->currentState();
            m_playing = state.playing;
            m_buffering = state.buffering;
            m_tracks = state.tracks;
            m_audioTrack = state.audioTrack;
            m_subtitleTrack = state.subtitleTrack;
            Q_EMIT playbackChanged();
            m_menus.setTracks(m_tracks, m_audioTrack, m_subtitleTrack);
        } else {
            m_player->disableHardwareDecoding();
            m_player->applyStreamOptions();
            std::optional<double> start;
            // A start below one second means the beginning: 0.4 leaves `start` empty, while 90
            // opens the stream at 90 seconds.
            if (m_request.startSeconds >= 1)
                start = m_request.startSeconds;
            openStream(start);
        }
    } else {
        setPlaybackError(u"libmpv is unavailable"_s);
    }
    if (!m_request.progressKey.isEmpty())
        m_progressTimer.start();
    m_overlay.restartHideTimer();
    if (m_player)
        PlayerScreenRegistry::instance().add(this);
    // The series loads in the background; playback does not wait for it.
    if (!m_request.isLive && !m_request.seriesId.isEmpty())
        loadSeriesData();
}

// Each connection is kept in m_subscriptions so that release() can cut it, which matters most for
// a handed-over player that outlives the page. The lambdas read the new value from the player and
// copy it before they notify.
void PlayerScreenController::subscribe()
{
    AbstractMediaPlayer *player = m_player;
    m_subscriptions << connect(player, &AbstractMediaPlayer::errorOccurred, this,
                               &PlayerScreenController::onPlayerError);
    m_subscriptions << connect(player, &AbstractMediaPlayer::playingChanged, this, [this] {
        m_playing = m_player->playing();
        // Playback that begins or resumes gives the controls a full delay before they hide.
        if (m_playing)
            m_overlay.restartHideTimer();
        Q_EMIT playbackChanged();
    });
    m_subscriptions << connect(player, &AbstractMediaPlayer::bufferingChanged, this, [this] {
        m_buffering = m_player->buffering();
        Q_EMIT playbackChanged();
    });
    m_subscriptions << connect(player, &AbstractMediaPlayer::positionChanged, this,
                               [this] { m_seekBar.setPosition(m_player->position()); });
    m_subscriptions << connect(player, &AbstractMediaPlayer::durationChanged, this, [this] {
        m_seekBar.setDuration(m_player->duration());
        Q_EMIT playbackChanged();
    });
    // The track lists and the chosen tracks change through separate signals, so each handler
    // passes the menus its fresh part along with the last known other part.
    m_subscriptions << connect(player, &AbstractMediaPlayer::tracksChanged, this, [this] {
        m_tracks = m_player->tracks();
        m_menus.setTracks(m_tracks, m_audioTrack, m_subtitleTrack);
    });
    m_subscriptions << connect(player, &AbstractMediaPlayer::currentTracksChanged, this, [this] {
        m_audioTrack = m_player->audioTrack();
        m_subtitleTrack = m_player->subtitleTrack();
        Q_EMIT playbackChanged();
        m_menus.setTracks(m_tracks, m_audioTrack, m_subtitleTrack);
    });
    if (m_request.isLive)
        m_live.attach(player, m_handedOver);
}

// Needs a player; both callers check for one. The start position applies to recorded titles, and a
// live stream ignores it.
void PlayerScreenController::openStream(std::optional<double> start)
{
    if (m_request.isLive) {
        m_player->open(MediaRequest::forLive(m_request.url));
        LiveReconnector::of(m_player)->watch(m_request.url);
    } else {
        m_player->open(MediaRequest::withBrowserAgent(m_request.url, start));
    }
}

// An error passes through stages: it is logged even while leaving, then offered to the live part,
// then to retryFullScreen, and reaches the error panel when none of them takes it. m_flags
// persists between errors, until adoptChannel resets it.
void PlayerScreenController::onPlayerError(const QString &message)
{
    logPlayerError(message, secrets());
    if (!m_player || m_exiting)
        return;
    // A live stream that had played is brought back (or given up on) by the reconnector.
    if (m_live.handlesErrors())
        return;
    if (retryFullScreen(*m_player, m_flags, m_request.isLive, m_request.url))
        return;
    setPlaybackError(message);
}

// An empty message takes the error panel away. The live part and the seek bar are told before
// errorChanged, so a handler of that signal finds them up to date.
void PlayerScreenController::setPlaybackError(const QString &message)
{
    if (m_playbackError == message)
        return;
    m_playbackError = message;
    m_live.setErrorShown(!message.isEmpty());
    m_seekBar.setSkipIntroBlocked(m_episodesOpen, hasError());
    Q_EMIT errorChanged();
}

QCoro::Task<void> PlayerScreenController::loadSeriesData()
{
    // The page may be destroyed during the wait; `self` then turns null and no member may be
    // touched.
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
    // The episodes go in first, because currentEpisode() below looks them up in the navigator.
    m_navigator.setEpisodes(info.episodes);
    Q_EMIT navigationChanged();
    // The panel starts at the season of the episode being played. If that is not in the list, the
    // first episode's season is used, or 0 for an empty list: a list beginning with season 1 gives
    // 3 while an episode of season 3 plays.
    int season = info.episodes.isEmpty() ? 0 : info.episodes.constFirst().season;
    if (const std::optional<Episode> current = currentEpisode())
        season = current->season;
    // The progress map is left empty for now; openEpisodesTask supplies the real one each time the
    // panel opens.
    m_navigator.setProgress({}, currentEpisodeId());
    m_navigator.showSeason(season);
    Q_EMIT episodesChanged();
}

// --- Controls --------------------------------------------------------------------------------------

PlayerOverlay::Page PlayerScreenController::overlayPage()
{
    return {
        .controlsMayHide = [this] { return controlsMayHide(); },
        .closeWhatIsOpen = [this] { return closeWhatIsOpen(); },
        .clickTogglesPlayback = [this] { return !m_request.isLive; },
        .togglePlayPause = [this] { togglePlayPause(); },
        .undoPlayPause =
            [this] {
                // A second toggle cancels the first. It goes straight to the player because
                // togglePlayPause would also show the controls.
                if (m_player)
                    m_player->playOrPause();
            },
        .fullScreenAction = [this] { fullScreenAction(); },
        .back = [this] { backAction(); },
        .seekBy = [this](double seconds) { m_seekBar.seekBy(seconds); },
        .canZap = [this](int step) { return m_live.canSwitch(step); },
        .zap = [this](int step) { m_live.switchChannel(step); },
    };
}

bool PlayerScreenController::controlsMayHide() const
{
    // Buffering counts as not playing: a stream waiting for data keeps its controls.
    return m_playing && !m_buffering && !m_menus.isOpen() && !m_episodesOpen
        && !m_seekBar.dragging();
}

// Closes one thing per call, the episode panel before a menu, so with both open it takes two calls
// to close them.
bool PlayerScreenController::closeWhatIsOpen()
{
    if (m_episodesOpen) {
        setEpisodesOpen(false);
        return true;
    }
    if (m_menus.isOpen()) {
        m_menus.close();
        return true;
    }
    return false;
}

// A one-way step: nothing here clears m_exiting again. It also switches off next and previous for
// episodes, hence navigationChanged.
void PlayerScreenController::setExiting()
{
    if (m_exiting)
        return;
    m_exiting = true;
    m_live.setLeaving();
    Q_EMIT exitingChanged();
    Q_EMIT navigationChanged();
}

void PlayerScreenController::closePlayer()
{
    if (m_exiting)
        return;
    // Set before anything else, so errors that arrive while the page closes are not shown and
    // release() does not ask to leave full screen a second time.
    setExiting();
    // The page may outlive the pop for a while: the position it closed at is written now.
    saveProgress();
    if (m_deps.progress)
        m_deps.progress->flush();
    // The page's full-screen state is read after this signal, so a handler must not destroy the
    // controller on the spot.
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

// Only asks the window. m_fullScreen stays as it is until the window's new state comes back
// through setFullScreen.
void PlayerScreenController::switchFullScreen(bool on)
{
    Q_EMIT fullScreenSwitchRequested(on);
}

void PlayerScreenController::backAction()
{
    // Read before closeWhatIsOpen clears it. The panel had stopped the hide timer through
    // holdControls, so closing it has to start the timer again.
    const bool panelWasOpen = m_episodesOpen;
    if (closeWhatIsOpen()) {
        if (panelWasOpen)
            m_overlay.restartHideTimer();
        return;
    }
    // Back works in steps: something open is closed first, then full screen is left, then the page
    // closes. A page from the live screen skips the middle step.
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

// Unlike fullScreenAction, this switches the window even on a page that came from the live screen,
// which stays open.
void PlayerScreenController::toggleFullScreen()
{
    switchFullScreen(!fullScreen());
}

void PlayerScreenController::togglePlayPause()
{
    if (m_player)
        m_player->playOrPause();
    m_overlay.showControls();
}

// --- Progress --------------------------------------------------------------------------------------

void PlayerScreenController::saveProgress()
{
    if (m_request.progressKey.isEmpty() || !m_player || !m_deps.progress)
        return;
    const PlayerState &state = m_player->currentState();
    // Fractions are cut off, so 59.9 is saved as 59. A duration still unknown, or shorter than one
    // second, becomes 0 and nothing is recorded.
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
    // Read before the stream is opened again, as opening it can reset the player's position.
    const double reached = m_player->currentState().position;
    setPlaybackError({});
    // Set by hand until the player reports its own state; meanwhile controlsMayHide answers no.
    m_buffering = true;
    Q_EMIT playbackChanged();
    // When the live part retries through its list, nothing is opened here. Otherwise the page
    // reopens its own address: a film that stopped at 125.4 resumes there, a live channel starts
    // afresh.
    if (!m_live.retryThroughList()) {
        std::optional<double> start;
        if (!m_request.isLive && reached > 0)
            start = reached;
        openStream(start);
    }
    m_overlay.showControls();
}

// --- Titles ------------------------------------------------------------------------------------------

QString PlayerScreenController::titleLine() const
{
    if (m_request.subtitle.isEmpty())
        return m_request.title;
    // Keeps the part of the subtitle before the first dot: title "Show" with subtitle "S1 E2 ·
    // Pilot" gives "Show · S1 E2". A subtitle without a dot is used whole.
    const QString firstPart = m_request.subtitle.section(u"·"_s, 0, 0).trimmed();
    return m_request.title + u" · "_s + firstPart;
}

// --- Episodes --------------------------------------------------------------------------------------

QString PlayerScreenController::currentEpisodeId() const
{
    // The key of an empty id is the bare prefix of episode keys, so cutting it off leaves the id.
    // A request whose key starts differently has no current episode.
    static const QString prefix = ProgressStore::episodeKey({});
    if (!m_request.progressKey.startsWith(prefix))
        return {};
    return m_request.progressKey.mid(prefix.size());
}

std::optional<Episode> PlayerScreenController::currentEpisode() const
{
    return m_navigator.episodeAt(currentEpisodeId());
}

std::optional<Episode> PlayerScreenController::nextEpisode() const
{
    return m_navigator.episodeAt(currentEpisodeId(), 1);
}

std::optional<Episode> PlayerScreenController::previousEpisode() const
{
    return m_navigator.episodeAt(currentEpisodeId(), -1);
}

void PlayerScreenController::playNextEpisode()
{
    if (const std::optional<Episode> next = nextEpisode())
        switchEpisode(*next);
}

// A credentials function among the dependencies takes precedence over the scope, even when it
// returns nothing.
std::optional<ServerCredentials> PlayerScreenController::credentials() const
{
    if (m_deps.credentials)
        return m_deps.credentials();
    return m_scope ? std::optional(m_scope->credentials()) : std::nullopt;
}

void PlayerScreenController::switchEpisode(const Episode &episode)
{
    // The new episode resumes where its stored progress says, or at 0 without a store.
    const int start = m_deps.progress ? m_deps.progress->positionOf(ProgressStore::episodeKey(episode.id)) : 0;
    const std::optional<ServerCredentials> account = credentials();
    // Checked before setExiting, so without an account the current page simply goes on playing.
    if (!account)
        return;
    // Title, series and cover carry over from this page. The position of the episode being left is
    // saved when this page is released.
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
    m_seekBar.setSkipIntroBlocked(m_episodesOpen, hasError());
    Q_EMIT episodesOpenChanged();
}

void PlayerScreenController::openEpisodes()
{
    // The returned task is dropped, but QCoro still runs the coroutine to its end.
    openEpisodesTask();
}

QCoro::Task<void> PlayerScreenController::openEpisodesTask()
{
    QPointer<PlayerScreenController> self(this);
    // Saved before the map is read, so the card of the current episode shows the position reached
    // just now.
    saveProgress();
    ProgressMap map = m_deps.progress ? m_deps.progress->progressMap() : ProgressMap();
    const std::optional<Episode> current = currentEpisode();
    const int season = current ? current->season : m_navigator.season();
    // The panel opens after this wait, so its cards can appear with their stills; the limit keeps
    // a slow download from holding it back for long.
    co_await m_navigator.warmUp(m_navigator.stillsOf(season), openEpisodesStillLimit);
    if (!self)
        co_return;
    m_navigator.setProgress(map, currentEpisodeId());
    m_navigator.showSeason(season);
    m_menus.close();
    // The controls stay while the panel is open; backAction starts the hide timer again.
    m_overlay.holdControls();
    setEpisodesOpen(true);
}

void PlayerScreenController::chooseEpisodeCard(int index)
{
    const std::optional<Episode> episode = m_navigator.episodeOfCard(index);
    if (!episode)
        return;
    // Choosing the episode already playing just closes the panel. This relies on the panel being
    // open, since backAction would otherwise leave full screen or close the page.
    if (episode->id == currentEpisodeId())
        backAction();
    else
        switchEpisode(*episode);
}

// --- Next and previous -----------------------------------------------------------------------------

bool PlayerScreenController::canGoNext() const
{
    if (m_request.isLive)
        return m_live.canSwitch(1);
    // A page being replaced or closed offers no neighbours, so a second press cannot ask for
    // another replacement.
    return !m_exiting && nextEpisode().has_value();
}

bool PlayerScreenController::canGoPrevious() const
{
    if (m_request.isLive)
        return m_live.canSwitch(-1);
    return !m_exiting && previousEpisode().has_value();
}

void PlayerScreenController::goNext()
{
    if (m_request.isLive)
        m_live.switchChannel(1);
    else if (!m_exiting)
        playNextEpisode();
}

void PlayerScreenController::goPrevious()
{
    if (m_request.isLive) {
        m_live.switchChannel(-1);
    } else if (!m_exiting) {
        if (const std::optional<Episode> previous = previousEpisode())
            switchEpisode(*previous);
    }
}

// Copies field by field on purpose: whatever is not listed, such as isLive and fromLiveScreen,
// keeps the value the page started with.
void PlayerScreenController::adoptChannel(const PlayerRequest &channel)
{
    // The page stays (same player, surface and way back); what it shows is the new channel's.
    m_request.url = channel.url;
    m_request.title = channel.title;
    m_request.subtitle = channel.subtitle;
    m_request.channel = channel.channel;
    m_request.qualityVariants = channel.qualityVariants;
    m_request.onQualityChosen = channel.onQualityChosen;
    // Recovery state gathered on the previous channel must not count against the new one.
    m_flags = LiveRecoveryFlags();
    setPlaybackError({});
    // The list's player says whether it waits for data: the new stream opens (and says so) once the
    // keys settle, and a zap back to the channel still playing opens nothing.
    m_buffering = m_player ? m_player->buffering() : true;
    // Sent after all the fields are set, so bindings that read several of them see one channel and
    // not a mix of two.
    Q_EMIT requestChanged();
    Q_EMIT playbackChanged();
    Q_EMIT navigationChanged();
    m_overlay.showControls();
}
