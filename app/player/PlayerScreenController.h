#pragma once

#include "account/AppScope.h"
#include "library/ProgressStore.h"
#include "parts/EpisodeNavigator.h"
#include "playback/AbstractMediaPlayer.h"
#include "playback/PlaybackRecovery.h"
#include "playback/PlayerRequest.h"
#include "player/PlayerLiveChannel.h"
#include "player/PlayerMenus.h"
#include "player/PlayerOverlay.h"
#include "player/PlayerSeekBar.h"
#include "text/TitleDetails.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

/// The rules of the full-screen player page: start and hand-over, mirrored player state, progress
/// saving, the error panel with its retry, full screen and the way out, the next episode and the
/// episode panel. Parts it owns carry the rest: `overlay` (controls that hide, the label, volume, the
/// picture size, clicks and keys), `seekBar` (position, time line, seeks, "Pular Intro"), `menus`
/// (subtitles, audio, speed), `navigator` (the seasons and episode cards of the panel) and `live`
/// (zapping, qualities, reconnection). PlayerScreen.qml draws it and forwards input; closing and
/// replacing the page are signals that the page turns into page-stack operations.
///
/// The properties come in groups, each with its own notify signal (the moving position is the seek
/// bar's), so a moving position redraws the time line and not the bars around it.
///
/// The window's full-screen state comes in through `fullScreen` and changes go out through
/// `fullScreenSwitchRequested`; the signed-in account's services come in through `scope`. The page binds
/// all three to the shell.
///
/// Lifetime: owned by its page. release() (called by the page while it is destroyed, else by the
/// destructor) saves progress, drops every subscription and timer, disposes the player unless it was
/// handed over, and leaves full screen unless the page was already closing (so an episode switch stays
/// in full screen).
class PlayerScreenController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerRequest request READ request WRITE setRequest NOTIFY requestChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY requestChanged)
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY requestChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY requestChanged)
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)

    Q_PROPERTY(PlayerOverlay *overlay READ overlay CONSTANT)
    Q_PROPERTY(EpisodeNavigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(PlayerLiveChannel *live READ live CONSTANT)
    Q_PROPERTY(PlayerMenus *menus READ menus CONSTANT)
    Q_PROPERTY(PlayerSeekBar *seekBar READ seekBar CONSTANT)

    Q_PROPERTY(AbstractMediaPlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(bool handedOver READ handedOver NOTIFY playerChanged)

    // Playback, as mirrored from the player.
    Q_PROPERTY(bool playing READ playing NOTIFY playbackChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY playbackChanged)
    Q_PROPERTY(double duration READ duration NOTIFY playbackChanged)
    Q_PROPERTY(bool subtitlesActive READ subtitlesActive NOTIFY playbackChanged)

    // Error panel.
    Q_PROPERTY(QString playbackError READ playbackError NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)

    // Leaving, and the window.
    Q_PROPERTY(bool exiting READ exiting NOTIFY exitingChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)

    // Episodes.
    Q_PROPERTY(bool hasNextEpisode READ hasNextEpisode NOTIFY episodesChanged)
    Q_PROPERTY(bool showEpisodesButton READ showEpisodesButton NOTIFY episodesChanged)
    Q_PROPERTY(bool episodesOpen READ episodesOpen NOTIFY episodesOpenChanged)

    // Next/previous: the neighbouring channel of a live list, or episode of a series.
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY navigationChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY navigationChanged)

public:
    /// What the screen needs from the rest of the program; unset members use `scope` and the
    /// process-wide services.
    struct Dependencies
    {
        /// The signed-in account (for episode addresses).
        std::function<std::optional<ServerCredentials>()> credentials;
        /// The episodes and details of a series; may throw.
        std::function<QCoro::Task<SeriesInfo>(QString)> seriesInfo;
        /// Fetches the episode stills ahead, giving up after the limit (the cover pipeline unless set).
        EpisodeNavigator::WarmUp warmUpStills;
        ProgressStore *progress = nullptr;
        /// Makes the page's own player (libmpv's unless replaced).
        std::function<AbstractMediaPlayer *(QObject *parent)> createPlayer;
    };

    explicit PlayerScreenController(QObject *parent = nullptr);
    ~PlayerScreenController() override;

    /// Replaces the defaults (before start()).
    void setDependencies(Dependencies dependencies);
    /// Timer lengths (tests shorten them); the first two are the overlay's.
    void setTimerIntervals(std::chrono::milliseconds hide, std::chrono::milliseconds label,
                           std::chrono::milliseconds progress);

    const PlayerRequest &request() const { return m_request; }
    void setRequest(const PlayerRequest &request);
    bool isLive() const { return m_request.isLive; }
    QString titleLine() const;
    QString errorText() const;

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);

    PlayerOverlay *overlay() { return &m_overlay; }
    EpisodeNavigator *navigator() { return &m_navigator; }
    PlayerLiveChannel *live() { return &m_live; }
    PlayerMenus *menus() { return &m_menus; }
    PlayerSeekBar *seekBar() { return &m_seekBar; }

    AbstractMediaPlayer *player() const { return m_player; }
    bool handedOver() const { return m_handedOver; }

    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    /// The seek bar's.
    double duration() const { return m_seekBar.duration(); }
    bool subtitlesActive() const { return m_subtitleTrack.isReal(); }

    double position() const { return m_seekBar.position(); }

    QString playbackError() const { return m_playbackError; }
    bool hasError() const { return !m_playbackError.isEmpty(); }

    bool exiting() const { return m_exiting; }
    /// The window's full-screen state, as the shell reports it.
    bool fullScreen() const { return m_fullScreen; }
    void setFullScreen(bool fullScreen);

    bool hasNextEpisode() const { return nextEpisode().has_value(); }
    bool showEpisodesButton() const { return episodes().size() > 1; }
    bool episodesOpen() const { return m_episodesOpen; }
    const QList<Episode> &episodes() const { return m_navigator.episodes(); }
    std::optional<Episode> nextEpisode() const;
    std::optional<Episode> previousEpisode() const;

    /// A live page can zap when the list it came from has another channel (and it shows that list's
    /// shared player); an episode can go to its neighbours in the series.
    bool canGoNext() const;
    bool canGoPrevious() const;

    const PlayerTrackLists &tracks() const { return m_tracks; }
    PlayerTrack audioTrack() const { return m_audioTrack; }
    PlayerTrack subtitleTrack() const { return m_subtitleTrack; }
    const LiveRecoveryFlags &recoveryFlags() const { return m_flags; }

    // --- Operations --------------------------------------------------------------------------------
    /// Starts playback (or takes over the handed player); runs once.
    Q_INVOKABLE void start();
    /// Ends the page's playback (see the class comment); runs once.
    Q_INVOKABLE void release();
    Q_INVOKABLE void closePlayer();
    /// Records the position under the request's progress key (when the duration is known).
    Q_INVOKABLE void saveProgress();
    /// Escape / Backspace.
    Q_INVOKABLE void backAction();
    /// F11, F and a double click on the picture.
    Q_INVOKABLE void fullScreenAction();
    /// The full-screen button of the bottom bar.
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void togglePlayPause();
    /// "Tentar de novo".
    Q_INVOKABLE void retry();

    Q_INVOKABLE void playNextEpisode();
    Q_INVOKABLE void openEpisodes();
    /// A card of the episode panel (its row in `navigator.cards`).
    Q_INVOKABLE void chooseEpisodeCard(int index);
    void switchEpisode(const Episode &episode);
    /// The next channel of the live list, or the next episode.
    Q_INVOKABLE void goNext();
    /// The previous channel of the live list, or the previous episode.
    Q_INVOKABLE void goPrevious();

Q_SIGNALS:
    void requestChanged();
    void scopeChanged();
    void playerChanged();
    void playbackChanged();
    void errorChanged();
    void exitingChanged();
    void fullScreenChanged();
    void episodesChanged();
    void episodesOpenChanged();
    void navigationChanged();
    /// The page should leave its page stack.
    void closeRequested();
    /// The page should be replaced by a player page for `request` (the next episode).
    void replaceRequested(const PlayerRequest &request);
    /// The window should enter (true) or leave full screen.
    void fullScreenSwitchRequested(bool on);

private:
    void subscribe();
    void openStream(std::optional<double> start);
    /// What the overlay asks of the page.
    PlayerOverlay::Page overlayPage();
    bool controlsMayHide() const;
    bool closeWhatIsOpen();
    void onPlayerError(const QString &message);
    void setPlaybackError(const QString &message);
    void setExiting();
    void setEpisodesOpen(bool open);
    QCoro::Task<void> loadSeriesData();
    QCoro::Task<void> openEpisodesTask();
    std::optional<Episode> currentEpisode() const;
    QString currentEpisodeId() const;
    std::optional<ServerCredentials> credentials() const;
    QStringList secrets() const;
    void switchFullScreen(bool on);
    void adoptChannel(const PlayerRequest &channel);

    Dependencies m_deps;
    PlayerRequest m_request;
    QPointer<AppScope> m_scope;
    bool m_fullScreen = false;
    bool m_released = false;
    QPointer<AbstractMediaPlayer> m_player;
    bool m_handedOver = false;
    bool m_started = false;
    QList<QMetaObject::Connection> m_subscriptions;

    bool m_playing = false;
    bool m_buffering = true;
    PlayerTrackLists m_tracks;
    PlayerTrack m_audioTrack;
    PlayerTrack m_subtitleTrack;

    QString m_playbackError;
    LiveRecoveryFlags m_flags;
    bool m_exiting = false;
    bool m_episodesOpen = false;

    PlayerOverlay m_overlay;
    PlayerMenus m_menus{&m_overlay};
    PlayerSeekBar m_seekBar{&m_overlay};
    EpisodeNavigator m_navigator;
    PlayerLiveChannel m_live;
    QTimer m_progressTimer;
};
