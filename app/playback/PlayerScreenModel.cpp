/*
 * Drives the player screen: it creates or borrows a player for one request, mirrors the player's
 * state into its own fields, and turns keys, clicks and menu choices into player calls.
 * setRequest() has to come before start(), which takes effect once; release() saves progress and
 * lets go of the player. For an episode the series is loaded in the background, and playing
 * another episode asks the page to replace itself with a new request instead of reusing this
 * model.
 */
#include "playback/PlayerScreenModel.h"

#include "base/Timeouts.h"
#include "playback/PlayerText.h"
#include "settings/SkipIntroSetting.h"
#include "text/TitleDetails.h"
#include "text/TitleText.h"
#include "ui/CoverPipeline.h"

#include <QVariantMap>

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

// Identifiers held in m_openMenu; menuTitle() turns them into the displayed text. A value that
// matches none of them gives an empty title and no entries.
const QString subtitlesMenu = u"legendas"_s;
const QString audioMenu = u"audio"_s;
const QString speedMenu = u"velocidade"_s;

// Menu indexes are positions in this filtered list, so menuEntries() and chooseMenuEntry() must
// both go through it to mean the same track.
QList<PlayerTrack> realTracks(const QList<PlayerTrack> &tracks)
{
    QList<PlayerTrack> out;
    for (const PlayerTrack &track : tracks) {
        if (track.isReal())
            out.append(track);
    }
    return out;
}

QVariantMap entry(const QString &label, bool marked)
{
    return {{u"label"_s, label}, {u"marked"_s, marked}};
}

// Scope and id are taken by value, so the coroutine keeps its own copies while suspended. A
// missing scope surfaces as an exception at the caller's co_await, where loadSeriesData() treats
// it like a failed lookup.
QCoro::Task<SeriesInfo> seriesInfoOf(QPointer<AppScope> scope, QString seriesId)
{
    if (!scope)
        throw std::runtime_error("signed out");
    auto asking = scope->titleDetails()->seriesInfo(seriesId);
    co_return co_await std::move(asking);
}

// The credentials and series lambdas hold the bare model pointer, so they must not be called after
// the model is gone. They ask for the scope at each call, which is why a scope set after
// construction is still picked up.
PlayerScreenModel::Dependencies defaultDependencies(PlayerScreenModel *model)
{
    PlayerScreenModel::Dependencies deps;
    deps.credentials = [model]() -> std::optional<ServerCredentials> {
        if (AppScope *scope = model->scope())
            return scope->credentials();
        return std::nullopt;
    };
    deps.seriesInfo = [model](QString seriesId) { return seriesInfoOf(model->scope(), std::move(seriesId)); };
    // This coroutine lambda captures nothing and takes its arguments by value. Captures would live
    // in the lambda object rather than in the coroutine frame, and could be gone when the
    // coroutine resumes.
    deps.warmUpStills = [](QStringList stills, std::chrono::milliseconds limit,
                           QPointer<QObject> context) -> QCoro::Task<void> {
        QList<CoverRequest> pairs;
        for (const QString &still : stills)
            pairs.append(CoverRequest{still, stillDecodeWidth});
        co_await CoverPipeline::instance().warmUp(pairs, limit, context);
    };
    deps.progress = &ProgressStore::instance();
    deps.createPlayer = [](QObject *parent) {
        return MediaPlayer::createPlayer(MediaPlayer::LogLevel::Error, parent);
    };
    return deps;
}

} // namespace

PlayerScreenModel::PlayerScreenModel(QObject *parent) : QObject(parent), m_deps(defaultDependencies(this))
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(defaultHideDelay);
    m_labelTimer.setSingleShot(true);
    m_labelTimer.setInterval(defaultLabelDelay);
    // Not single-shot like the other two: it keeps firing, so progress is saved at regular
    // intervals until release() stops it.
    m_progressTimer.setInterval(defaultProgressInterval);
    connect(&m_hideTimer, &QTimer::timeout, this, &PlayerScreenModel::onHideTimeout);
    connect(&m_labelTimer, &QTimer::timeout, this, [this] {
        m_volumeLabelVisible = false;
        m_transientLabel.clear();
        Q_EMIT changed();
    });
    connect(&m_progressTimer, &QTimer::timeout, this, &PlayerScreenModel::saveProgress);
}

PlayerScreenModel::~PlayerScreenModel()
{
    release();
}

// Runs once, from the destructor at the latest. Progress is saved while the player still exists,
// and the subscriptions are cut before disposal so that its last signals do not reach the model. A
// borrowed player is left running for its owner. Full screen is left only when m_exiting is unset:
// closePlayer() asks for that itself, and switchEpisode() wants the window to stay as it is.
void PlayerScreenModel::release()
{
    if (m_released)
        return;
    m_released = true;
    m_progressTimer.stop();
    m_hideTimer.stop();
    m_labelTimer.stop();
    saveProgress();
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

// Replaces the whole set and fills each empty member with its default. A member left out therefore
// goes back to the default, not to what an earlier call had set.
void PlayerScreenModel::setDependencies(Dependencies dependencies)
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

void PlayerScreenModel::setTimerIntervals(std::chrono::milliseconds hide, std::chrono::milliseconds label,
                                          std::chrono::milliseconds progress)
{
    m_hideTimer.setInterval(hide);
    m_labelTimer.setInterval(label);
    m_progressTimer.setInterval(progress);
}

void PlayerScreenModel::setRequest(const PlayerRequest &request)
{
    if (m_started)
        return; // a page plays one request; the episode switch makes a new page
    m_request = request;
    // An index into PlayerText::aspectModes: live channels begin with the second mode, everything
    // else with the first.
    m_aspectMode = request.isLive ? 1 : 0;
    m_selectedVariantId = request.channelId();
    Q_EMIT requestChanged();
    Q_EMIT changed();
}

void PlayerScreenModel::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

// Read afresh for each error, so the redaction follows the scope that is set at that moment.
QStringList PlayerScreenModel::secrets() const
{
    if (!m_scope)
        return {};
    return {m_scope->credentials().username(), m_scope->credentials().password()};
}

// --- Start and mirroring ---------------------------------------------------------------------------

void PlayerScreenModel::start()
{
    if (m_started || m_released)
        return;
    m_started = true;
    // A handed player that has been destroyed or disposed is not used; a new one is created and
    // opens the request's address itself.
    if (m_request.handedPlayer && !m_request.handedPlayer->isDisposed()) {
        m_player = m_request.handedPlayer;
        m_handedOver = true;
    } else {
        m_player = m_deps.createPlayer(this);
    }
    // The page's surface binds to the player now, so its settings go ahead of the opening below.
    Q_EMIT playerChanged();
    if (m_player) {
        subscribe();
        if (m_handedOver) {
            // The signals report changes from now on, so what the borrowed player already holds is
            // copied by hand. It is not opened again, which keeps its stream running.
            const PlayerState &state = m_player->currentState();
            m_playing = state.playing;
            m_buffering = state.buffering;
            m_tracks = state.tracks;
            m_audioTrack = state.audioTrack;
            m_subtitleTrack = state.subtitleTrack;
        } else {
            m_player->disableHardwareDecoding();
            m_player->applyStreamOptions();
            std::optional<double> start;
            // 0 or a negative value leaves `start` empty, which means from the beginning; 90 opens
            // at 90 seconds.
            if (m_request.startSeconds >= 1)
                start = m_request.startSeconds;
            m_player->open(MediaRequest::withBrowserAgent(m_request.url, start));
        }
    } else {
        m_playbackError = u"libmpv is unavailable"_s;
    }
    if (!m_request.progressKey.isEmpty())
        m_progressTimer.start();
    restartHideTimer();
    Q_EMIT changed();
    Q_EMIT positionChanged();
    // The task is not awaited: playback does not wait for the episode list, which arrives with a
    // later changed().
    if (!m_request.isLive && !m_request.seriesId.isEmpty())
        loadSeriesData();
}

// Each handler reads the value back from the player instead of taking it from the signal. The
// connections are collected so that release() can cut them, since a borrowed player goes on
// emitting after this page has let go of it.
void PlayerScreenModel::subscribe()
{
    MediaPlayer *player = m_player;
    m_subscriptions << connect(player, &MediaPlayer::errorOccurred, this, &PlayerScreenModel::onPlayerError);
    m_subscriptions << connect(player, &MediaPlayer::playingChanged, this, [this] {
        m_playing = m_player->playing();
        // onHideTimeout() does nothing while paused and the timer fires once, so resuming has to
        // start the delay again or the controls would stay.
        if (m_playing)
            restartHideTimer();
        Q_EMIT changed();
    });
    m_subscriptions << connect(player, &MediaPlayer::bufferingChanged, this, [this] {
        m_buffering = m_player->buffering();
        Q_EMIT changed();
    });
    m_subscriptions << connect(player, &MediaPlayer::positionChanged, this, [this] {
        m_position = m_player->position();
        Q_EMIT positionChanged();
    });
    m_subscriptions << connect(player, &MediaPlayer::durationChanged, this, [this] {
        m_duration = m_player->duration();
        Q_EMIT changed();
        // The slider value is position divided by duration, so a new duration moves it even when
        // the position is unchanged.
        Q_EMIT positionChanged();
    });
    m_subscriptions << connect(player, &MediaPlayer::tracksChanged, this, [this] {
        m_tracks = m_player->tracks();
        Q_EMIT changed();
    });
    m_subscriptions << connect(player, &MediaPlayer::currentTracksChanged, this, [this] {
        m_audioTrack = m_player->audioTrack();
        m_subtitleTrack = m_player->subtitleTrack();
        Q_EMIT changed();
    });
}

// The error is logged whatever follows. For a live ".ts" address the first error is answered by
// the ".m3u8" retry and no error is shown; the next one fills m_playbackError. Once an exit has
// begun, errors are logged and nothing more.
void PlayerScreenModel::onPlayerError(const QString &message)
{
    logPlayerError(message, secrets());
    if (!m_player || m_exiting)
        return;
    if (retryFullScreen(*m_player, m_flags, m_request.isLive, m_request.url))
        return;
    m_playbackError = message;
    Q_EMIT changed();
    Q_EMIT positionChanged();
}

QCoro::Task<void> PlayerScreenModel::loadSeriesData()
{
    QPointer<PlayerScreenModel> self(this);
    SeriesInfo info;
    try {
        info = co_await m_deps.seriesInfo(m_request.seriesId);
    } catch (...) {
        // Without the series the episode features stay off.
        co_return;
    }
    // The model may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    m_episodes = info.episodes;
    // The episode list starts at the season being played. If the playing id is not in the list,
    // the first listed episode decides, and an empty list gives season 0.
    if (const std::optional<Episode> current = currentEpisode())
        m_currentSeason = current->season;
    else
        m_currentSeason = m_episodes.isEmpty() ? 0 : m_episodes.constFirst().season;
    Q_EMIT changed();
}

// --- Controls --------------------------------------------------------------------------------------

void PlayerScreenModel::restartHideTimer()
{
    // Starting a running QTimer begins its interval anew, so each call postpones the hiding by the
    // full delay.
    m_hideTimer.start();
}

// The timer is single-shot, so when a condition here keeps the controls up nothing tries again by
// itself. They stay until restartHideTimer() is called, for example by endDrag() or by playback
// resuming.
void PlayerScreenModel::onHideTimeout()
{
    // Buffering counts as not playing: a stream waiting for data keeps its controls.
    if (!m_playing || m_buffering || !m_openMenu.isEmpty() || m_episodesOpen || m_dragFraction)
        return;
    if (m_controlsVisible) {
        m_controlsVisible = false;
        Q_EMIT changed();
    }
}

void PlayerScreenModel::showControls()
{
    if (!m_controlsVisible) {
        m_controlsVisible = true;
        Q_EMIT changed();
    }
    restartHideTimer();
}

// m_exiting is set before the signals go out: a repeated call then does nothing, and a release()
// that follows from the closing does not ask for the full-screen change a second time.
void PlayerScreenModel::closePlayer()
{
    if (m_exiting)
        return;
    m_exiting = true;
    Q_EMIT changed();
    Q_EMIT closeRequested();
    if (fullScreen())
        switchFullScreen(false);
}

// Records the state and switches nothing. switchFullScreen() merely asks by signal, and
// m_fullScreen follows when this setter is called.
void PlayerScreenModel::setFullScreen(bool fullScreen)
{
    if (m_fullScreen == fullScreen)
        return;
    m_fullScreen = fullScreen;
    Q_EMIT changed();
}

void PlayerScreenModel::switchFullScreen(bool on)
{
    Q_EMIT fullScreenSwitchRequested(on);
}

// Undoes one layer per call, in this order: episode list, open menu, full screen, then the player
// itself. A page opened from the live TV screen skips the full-screen step and closes directly.
void PlayerScreenModel::backAction()
{
    if (m_episodesOpen) {
        m_episodesOpen = false;
        restartHideTimer();
        Q_EMIT changed();
        Q_EMIT positionChanged();
        return;
    }
    if (!m_openMenu.isEmpty()) {
        closeMenu();
        return;
    }
    if (fullScreen() && !m_request.fromLiveScreen) {
        switchFullScreen(false);
        return;
    }
    closePlayer();
}

void PlayerScreenModel::fullScreenAction()
{
    if (m_request.fromLiveScreen) {
        // The live TV screen is the way back out of full screen.
        closePlayer();
        return;
    }
    switchFullScreen(!fullScreen());
}

void PlayerScreenModel::toggleFullScreen()
{
    switchFullScreen(!fullScreen());
}

// handleKey() asks here first, so a key added to its switch must be listed here too or it is not
// reached. Ctrl, Shift, Alt or Meta refuses the key, which leaves Ctrl+F free for other uses. The
// keypad modifier is not in the mask, so arrows from the keypad still count.
bool PlayerScreenModel::handlesKey(int key, int modifiers) const
{
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier))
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
        return true;
    default:
        return false;
    }
}

bool PlayerScreenModel::handleKey(int key, int modifiers)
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
        // The step may overshoot, since setVolumeLevel() clamps: 98 + 5 ends at 100, and 3 - 5 in
        // the case below ends at 0.
        setVolumeLevel(m_volume + 5);
        return true;
    case Qt::Key_Down:
        setVolumeLevel(m_volume - 5);
        return true;
    case Qt::Key_M:
        toggleMute();
        return true;
    default:
        return false;
    }
}

// The sign alone counts, not the size: a fast or a slow turn changes the volume by the same 5 per
// call, up for a delta above 0 and down otherwise.
void PlayerScreenModel::wheel(double verticalDelta)
{
    setVolumeLevel(m_volume + (verticalDelta > 0 ? 5 : -5));
}

// A click first dismisses what is open, and on a live picture it shows the controls without
// pausing. Otherwise playback toggles at once, without waiting to see whether a second click
// follows; m_clickToggledPlayback remembers this so that pictureDoubleClicked() can take it back.
void PlayerScreenModel::pictureClicked()
{
    m_clickToggledPlayback = false;
    if (m_episodesOpen) {
        m_episodesOpen = false;
        Q_EMIT changed();
        Q_EMIT positionChanged();
    } else if (!m_openMenu.isEmpty()) {
        closeMenu();
    } else if (m_request.isLive) {
        showControls();
    } else {
        togglePlayPause();
        m_clickToggledPlayback = true;
    }
}

void PlayerScreenModel::pictureDoubleClicked()
{
    // On a playing movie the first click has paused it, so this toggle resumes it and the double
    // click changes nothing but full screen. After a click that closed a menu the flag is false
    // and playback is left alone.
    if (m_clickToggledPlayback && m_player)
        m_player->playOrPause();
    m_clickToggledPlayback = false;
    fullScreenAction();
}

void PlayerScreenModel::togglePlayPause()
{
    if (m_player)
        m_player->playOrPause();
    showControls();
}

// Counts from the last mirrored position, in seconds, while seek() is given milliseconds: 65.5 +
// 10 is sent as 75500, and 4 - 10 is raised to 0. There is no upper bound here.
void PlayerScreenModel::seekBy(double seconds)
{
    const double target = std::max(0.0, m_position + seconds);
    if (m_player)
        m_player->seek(qint64(std::llround(target * 1000)));
    showControls();
}

// Stores a whole number from 0 to 100 and ends muting, so a volume step is heard at once: muted at
// 40, one step up plays at 45.
void PlayerScreenModel::setVolumeLevel(double level)
{
    m_volume = int(std::lround(std::clamp(level, 0.0, 100.0)));
    m_muted = false;
    if (m_player)
        m_player->setVolume(m_volume);
    showVolumeLabel();
}

// Muting sends 0 to the player but keeps m_volume, which is how the earlier level comes back on
// the next toggle.
void PlayerScreenModel::toggleMute()
{
    m_muted = !m_muted;
    if (m_player)
        m_player->setVolume(m_muted ? 0 : m_volume);
    showVolumeLabel();
}

// The volume and the picture mode's name share one label and one timer. labelText() prefers
// m_transientLabel, so it has to be cleared here or the old mode name would hide the volume.
void PlayerScreenModel::showVolumeLabel()
{
    m_labelTimer.stop();
    m_transientLabel.clear();
    m_volumeLabelVisible = true;
    m_labelTimer.start();
    Q_EMIT changed();
}

QString PlayerScreenModel::labelText() const
{
    if (!m_transientLabel.isEmpty())
        return m_transientLabel;
    if (m_muted)
        return u"Sem som"_s;
    // 45 gives "Volume 45%": the final percent sign has no digit after it, so arg() leaves it in
    // place.
    return u"Volume %1%"_s.arg(m_volume);
}

// --- Time line -------------------------------------------------------------------------------------

QString PlayerScreenModel::positionText() const
{
    // During a drag the text shows where the drag would land, not where the player is: with a
    // duration of 3600 and a fraction of 0.25 it is the time for 900 seconds.
    if (m_dragFraction)
        return PlayerText::formatTime(m_duration * *m_dragFraction);
    return PlayerText::formatTime(m_position);
}

QString PlayerScreenModel::durationText() const
{
    return PlayerText::formatTime(m_duration);
}

double PlayerScreenModel::sliderValue() const
{
    if (m_dragFraction)
        return *m_dragFraction;
    // Avoids dividing by zero until a duration is known. The clamp below covers a position that
    // runs past the reported duration.
    if (m_duration <= 0)
        return 0;
    return std::clamp(m_position / m_duration, 0.0, 1.0);
}

// Moves the slider and the time text without seeking; the player gets a single seek in endDrag().
// While m_dragFraction is set, onHideTimeout() also keeps the controls visible.
void PlayerScreenModel::dragTo(double fraction)
{
    m_dragFraction = std::clamp(fraction, 0.0, 1.0);
    Q_EMIT positionChanged();
}

void PlayerScreenModel::endDrag()
{
    if (!m_dragFraction)
        return;
    // The target has to be worked out before the reset below, which empties m_dragFraction.
    // Without a drag the method has already returned, so a stray call does not seek.
    const double target = m_duration * *m_dragFraction;
    m_dragFraction.reset();
    if (m_player)
        m_player->seek(qint64(std::llround(target * 1000)));
    restartHideTimer();
    Q_EMIT positionChanged();
}

// Jumps directly, without any drag state: 0.5 of a duration of 5400 seconds is sent as 2700000
// milliseconds.
void PlayerScreenModel::seekToFraction(double fraction)
{
    const double target = m_duration * std::clamp(fraction, 0.0, 1.0);
    if (m_player)
        m_player->seek(qint64(std::llround(target * 1000)));
    restartHideTimer();
}

// --- Progress --------------------------------------------------------------------------------------

void PlayerScreenModel::saveProgress()
{
    if (m_request.progressKey.isEmpty() || !m_player || !m_deps.progress)
        return;
    const PlayerState &state = m_player->currentState();
    const qint64 position = qint64(state.position);
    const qint64 duration = qint64(state.duration);
    // Fractions of a second were cut off above, so 0.8 counts as no duration. Skipping the write
    // keeps a stream that has not reported its length from overwriting progress saved earlier.
    if (duration <= 0)
        return;
    // The request marks a missing text by an empty string, while the store is given an empty
    // optional for it.
    auto optionalText = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    m_deps.progress->recordProgress(m_request.progressKey, m_request.title, m_request.url, position, duration,
                                    optionalText(m_request.cover), optionalText(m_request.seriesId),
                                    optionalText(m_request.subtitle));
}

// --- Error panel -----------------------------------------------------------------------------------

QString PlayerScreenModel::errorText() const
{
    return m_request.isLive ? u"Canal indisponível no momento."_s : u"Não foi possível reproduzir agora."_s;
}

void PlayerScreenModel::retry()
{
    if (!m_player)
        return;
    // Taken before open(), so it is the point the failed stream had reached. A movie or an episode
    // resumes there, while a live channel opens without a start position.
    const double reached = m_player->currentState().position;
    m_playbackError.clear();
    // Set ahead of the player's own report, so onHideTimeout() already keeps the controls up while
    // the stream reopens.
    m_buffering = true;
    std::optional<double> start;
    if (!m_request.isLive && reached > 0)
        start = reached;
    m_player->open(MediaRequest::withBrowserAgent(m_request.url, start));
    showControls();
    Q_EMIT changed();
    Q_EMIT positionChanged();
}

// --- Titles, picture, speed ------------------------------------------------------------------------

QString PlayerScreenModel::titleLine() const
{
    if (m_request.subtitle.isEmpty())
        return m_request.title;
    // Keeps what stands before the first "·": "T1 E3 · Piloto" gives "T1 E3", and a subtitle
    // without a "·" is used whole.
    const QString firstPart = m_request.subtitle.section(u"·"_s, 0, 0).trimmed();
    return m_request.title + u" · "_s + firstPart;
}

QString PlayerScreenModel::speedButtonLabel() const
{
    return m_rate == 1.0 ? u"Velocidade"_s : PlayerText::speedNumber(m_rate) + u"×"_s;
}

int PlayerScreenModel::fitMode() const
{
    // The index is not checked here. setRequest() sets 0 or 1 and cycleAspect() wraps around, so
    // the table must keep at least two modes.
    return int(PlayerText::aspectModes[size_t(m_aspectMode)].fit);
}

double PlayerScreenModel::forcedAspect() const
{
    return PlayerText::aspectModes[size_t(m_aspectMode)].forcedRatio;
}

void PlayerScreenModel::cycleAspect()
{
    // The remainder leads from the last mode back to index 0.
    m_aspectMode = (m_aspectMode + 1) % int(PlayerText::aspectModes.size());
    m_labelTimer.stop();
    m_volumeLabelVisible = false;
    m_transientLabel = QString::fromUtf16(PlayerText::aspectModes[size_t(m_aspectMode)].name);
    m_labelTimer.start();
    Q_EMIT changed();
}

QVariantList PlayerScreenModel::qualityOptions() const
{
    QVariantList options;
    if (m_request.qualityVariants.size() < 2 || !m_request.onQualityChosen)
        return options;
    for (const QualityVariant &variant : m_request.qualityVariants)
        options.append(QVariantMap{{u"label"_s, variant.label}, {u"value"_s, variant.item.id()}});
    return options;
}

// An unknown id changes nothing. The selection is updated before the callback runs, so code called
// from there already sees the new choice.
void PlayerScreenModel::chooseVariant(const QString &channelId)
{
    for (const QualityVariant &variant : std::as_const(m_request.qualityVariants)) {
        if (variant.item.id() != channelId)
            continue;
        m_selectedVariantId = channelId;
        Q_EMIT changed();
        if (m_request.onQualityChosen)
            m_request.onQualityChosen(variant);
        return;
    }
}

// --- Menus -----------------------------------------------------------------------------------------

void PlayerScreenModel::showMenu(const QString &menu)
{
    m_openMenu = menu;
    // An open menu must not lose its controls; chooseMenuEntry() starts the delay again once a
    // choice is made.
    m_hideTimer.stop();
    Q_EMIT changed();
}

void PlayerScreenModel::closeMenu()
{
    if (m_openMenu.isEmpty())
        return;
    m_openMenu.clear();
    Q_EMIT changed();
}

QString PlayerScreenModel::menuTitle() const
{
    if (m_openMenu == subtitlesMenu)
        return u"Legendas"_s;
    if (m_openMenu == audioMenu)
        return u"Áudio"_s;
    if (m_openMenu == speedMenu)
        return u"Velocidade"_s;
    return {};
}

// The row order is an agreement with chooseMenuEntry(), which receives nothing but the row's
// index. Reordering or filtering entries here needs the same change there.
QVariantList PlayerScreenModel::menuEntries() const
{
    QVariantList entries;
    if (m_openMenu == subtitlesMenu) {
        const QList<PlayerTrack> tracks = realTracks(m_tracks.subtitle);
        if (tracks.isEmpty())
            return entries;
        // Row 0 switches subtitles off and is marked when the current track is not a real one. It
        // pushes each track down by one row.
        entries.append(entry(u"Desligadas"_s, !m_subtitleTrack.isReal()));
        for (const PlayerTrack &track : tracks)
            entries.append(entry(trackLabel(track), m_subtitleTrack.isReal() && track == m_subtitleTrack));
    } else if (m_openMenu == audioMenu) {
        for (const PlayerTrack &track : realTracks(m_tracks.audio))
            entries.append(entry(trackLabel(track), track == m_audioTrack));
    } else if (m_openMenu == speedMenu) {
        // chooseMenuEntry() copies m_rate unchanged from this same table, so comparing the doubles
        // exactly is enough to mark the chosen speed.
        for (double speed : PlayerText::speeds)
            entries.append(entry(PlayerText::speedLabel(speed), speed == m_rate));
    }
    return entries;
}

// The speed list is a fixed table and so does not count as unavailable; the other two depend on
// the tracks reported by the player.
bool PlayerScreenModel::menuUnavailable() const
{
    if (m_openMenu == subtitlesMenu)
        return realTracks(m_tracks.subtitle).isEmpty();
    if (m_openMenu == audioMenu)
        return realTracks(m_tracks.audio).isEmpty();
    return false;
}

void PlayerScreenModel::chooseMenuEntry(int index)
{
    if (index < 0)
        return;
    if (m_openMenu == subtitlesMenu) {
        const QList<PlayerTrack> tracks = realTracks(m_tracks.subtitle);
        // There is one row more than there are tracks, hence `>` here and `>=` in the branches
        // below. With two tracks, row 0 is off, rows 1 and 2 are tracks 0 and 1, and row 3 is
        // refused.
        if (index > tracks.size())
            return;
        if (m_player)
            m_player->setSubtitleTrack(index == 0 ? PlayerTrack::noTrack() : tracks.at(index - 1));
    } else if (m_openMenu == audioMenu) {
        const QList<PlayerTrack> tracks = realTracks(m_tracks.audio);
        if (index >= tracks.size())
            return;
        if (m_player)
            m_player->setAudioTrack(tracks.at(index));
    } else if (m_openMenu == speedMenu) {
        if (index >= int(PlayerText::speeds.size()))
            return;
        const double speed = PlayerText::speeds[size_t(index)];
        if (m_player)
            m_player->setRate(speed);
        m_rate = speed;
    } else {
        return;
    }
    // m_openMenu decides which branch runs, so the menu is closed after the choice has been
    // applied, not before.
    closeMenu();
    restartHideTimer();
    Q_EMIT changed();
}

// --- Skip intro ------------------------------------------------------------------------------------

bool PlayerScreenModel::skipIntroOffered() const
{
    return PlayerText::skipIntroOffered({.live = m_request.isLive,
                                         .skipSeconds = SkipIntroSetting::instance().seconds(),
                                         .used = m_skipIntroUsed,
                                         .duration = m_duration,
                                         .position = m_position,
                                         .episodesOpen = m_episodesOpen,
                                         .playbackError = !m_playbackError.isEmpty()});
}

// Adds the configured seconds to the present position: at 20 with a setting of 85 it goes to 105.
// The used flag is not cleared afterwards; another episode gets a page of its own.
void PlayerScreenModel::skipIntro()
{
    seekBy(SkipIntroSetting::instance().seconds());
    m_skipIntroUsed = true;
    Q_EMIT positionChanged();
}

// --- Episodes --------------------------------------------------------------------------------------

QString PlayerScreenModel::currentEpisodeId() const
{
    // The key of an empty id is the bare prefix, and cutting it off progressKey leaves the
    // episode's id. This relies on episodeKey() putting the id last. A key that begins differently
    // gives an empty id, which turns off the lookups below.
    static const QString prefix = ProgressStore::episodeKey({});
    if (!m_request.progressKey.startsWith(prefix))
        return {};
    return m_request.progressKey.mid(prefix.size());
}

std::optional<Episode> PlayerScreenModel::currentEpisode() const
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

std::optional<Episode> PlayerScreenModel::nextEpisode() const
{
    const QString id = currentEpisodeId();
    if (id.isEmpty())
        return std::nullopt;
    // "Next" follows the order of the loaded list, so it can lead into another season. Stopping
    // one short keeps at(i + 1) in range and leaves the last episode, or an empty list, without a
    // next one.
    for (qsizetype i = 0; i + 1 < m_episodes.size(); ++i) {
        if (m_episodes.at(i).id == id)
            return m_episodes.at(i + 1);
    }
    return std::nullopt;
}

void PlayerScreenModel::playNextEpisode()
{
    if (const std::optional<Episode> next = nextEpisode())
        switchEpisode(*next);
}

std::optional<ServerCredentials> PlayerScreenModel::credentials() const
{
    return m_deps.credentials ? m_deps.credentials() : std::nullopt;
}

// Leaves the running player alone and hands the new request to the page, with the saved position
// of the chosen episode as its start. Without credentials no address can be built, so the current
// episode simply goes on.
void PlayerScreenModel::switchEpisode(const Episode &episode)
{
    const int start = m_deps.progress ? m_deps.progress->positionOf(ProgressStore::episodeKey(episode.id)) : 0;
    const std::optional<ServerCredentials> account = credentials();
    if (!account)
        return;
    const PlayerRequest next =
        PlayerRequest::forEpisode(episode, m_request.title, m_request.seriesId, m_request.cover, *account, start);
    // The window stays in full screen across episodes.
    m_exiting = true;
    Q_EMIT changed();
    Q_EMIT replaceRequested(next);
}

QList<Episode> PlayerScreenModel::episodesOfSeason(int season) const
{
    QList<Episode> out;
    for (const Episode &episode : m_episodes) {
        if (episode.season == season)
            out.append(episode);
    }
    return out;
}

// Uses the same filter as episodeCards(), so the images warmed up are the ones the cards will ask
// for.
QStringList PlayerScreenModel::stillsOfSeason(int season) const
{
    QStringList stills;
    for (const Episode &episode : episodesOfSeason(season)) {
        if (episode.still && !isPlaceholderImage(*episode.still))
            stills.append(*episode.still);
    }
    return stills;
}

void PlayerScreenModel::openEpisodes()
{
    openEpisodesTask();
}

QCoro::Task<void> PlayerScreenModel::openEpisodesTask()
{
    QPointer<PlayerScreenModel> self(this);
    // Saved first, so that the map read on the next line includes how far the current episode has
    // got.
    saveProgress();
    ProgressMap map = m_deps.progress ? m_deps.progress->progressMap() : ProgressMap();
    const std::optional<Episode> current = currentEpisode();
    // Opening the list returns to the season being played, whatever was browsed before;
    // m_currentSeason is used when the playing episode is not found.
    const int season = current ? current->season : m_currentSeason;
    co_await m_deps.warmUpStills(stillsOfSeason(season), openEpisodesStillLimit, QPointer<QObject>(this));
    if (!self)
        co_return;
    // Nothing was published before the wait, so progress, season and open list appear together.
    // The menu is cleared because backAction() would otherwise find it still open behind the list.
    m_progressEntries = std::move(map);
    m_currentSeason = season;
    m_episodesOpen = true;
    m_openMenu.clear();
    m_hideTimer.stop();
    Q_EMIT changed();
    Q_EMIT positionChanged();
}

void PlayerScreenModel::chooseSeason(int season)
{
    chooseSeasonTask(season);
}

QCoro::Task<void> PlayerScreenModel::chooseSeasonTask(int season)
{
    QPointer<PlayerScreenModel> self(this);
    // Records the choice at once, while episodeCards() keeps showing m_currentSeason until the
    // wait is over. If season 3 is chosen while season 2 is still loading, the first task finds 3
    // here and gives up.
    m_shownSeason = season;
    Q_EMIT changed();
    co_await m_deps.warmUpStills(stillsOfSeason(season), chooseSeasonStillLimit, QPointer<QObject>(this));
    // A later choice overtakes this one.
    if (!self || m_shownSeason != season)
        co_return;
    m_currentSeason = season;
    // If the same season was chosen twice, the second task to finish finds this empty and stops
    // without changing anything.
    m_shownSeason.reset();
    Q_EMIT changed();
}

QVariantList PlayerScreenModel::seasons() const
{
    QList<int> numbers;
    for (const Episode &episode : m_episodes) {
        if (!numbers.contains(episode.season))
            numbers.append(episode.season);
    }
    // Numbers were gathered in list order without repeats, so episodes from seasons 2, 1 and 2
    // give 1, 2.
    std::sort(numbers.begin(), numbers.end());
    QVariantList out;
    for (int number : numbers)
        out.append(number);
    return out;
}

QVariantList PlayerScreenModel::episodeCards() const
{
    QVariantList cards;
    const QString playingId = currentEpisodeId();
    for (const Episode &episode : episodesOfSeason(m_currentSeason)) {
        QVariantMap card;
        card[u"id"_s] = episode.id;
        // Pads to two digits: episode 3 becomes "E03", and 12 stays "E12".
        card[u"number"_s] = u"E%1"_s.arg(episode.episodeNumber, 2, 10, QLatin1Char('0'));
        card[u"title"_s] = cleanEpisodeTitle(episode.title, episode.episodeNumber);
        card[u"still"_s] = episode.still && !isPlaceholderImage(*episode.still) ? *episode.still : QString();
        card[u"duration"_s] = episode.duration.value_or(QString());
        card[u"playing"_s] = episode.id == playingId;
        // -1 stands for no saved progress, which keeps it apart from 0, a saved entry at the very
        // beginning.
        double progress = -1;
        if (const std::optional<ProgressEntry> entry = m_progressEntries.value(ProgressStore::episodeKey(episode.id))) {
            // 600 of 2400 seconds gives 0.25. A saved duration below 1 gives 0 instead of a
            // division by zero, and a position past the end is held at 1.
            progress = entry->duration < 1 ? 0.0
                                           : std::clamp(double(entry->position) / double(entry->duration), 0.0, 1.0);
        }
        card[u"progress"_s] = progress;
        cards.append(card);
    }
    return cards;
}

void PlayerScreenModel::chooseEpisodeCard(int index)
{
    // Built from m_currentSeason like the cards, not from a season still loading, so the index
    // matches what is on display.
    const QList<Episode> shown = episodesOfSeason(m_currentSeason);
    if (index < 0 || index >= shown.size())
        return;
    const Episode &episode = shown.at(index);
    // Choosing the episode already playing just closes the list: with m_episodesOpen set,
    // backAction() stops at its first step and playback goes on.
    if (episode.id == currentEpisodeId())
        backAction();
    else
        switchEpisode(episode);
}
