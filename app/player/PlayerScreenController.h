#pragma once

#include "account/AppScope.h"
#include "library/ProgressStore.h"
#include "playback/AbstractMediaPlayer.h"
#include "parts/EpisodeCardModel.h"
#include "playback/LiveReconnector.h"
#include "playback/PlaybackRecovery.h"
#include "player/PlayerMenuModel.h"
#include "playback/PlayerRequest.h"
#include "playback/QualityOptionModel.h"
#include "playback/VideoFit.h"
#include "parts/SeasonChipModel.h"
#include "text/TitleDetails.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

/// The rules of the full-screen player page: start and hand-over, mirrored player state, the hide and
/// label timers, pointer and key input, volume, seeking and the time line, progress saving, the error
/// panel with its retry, full screen, the menus, the picture size, skip intro, the next episode and the
/// episode panel. PlayerScreen.qml draws it and forwards input; closing and replacing the page are
/// signals that the page turns into page-stack operations. The lists it shows are item models it owns
/// (`menu`, `seasons`, `episodeCards`, `qualityOptions`).
///
/// The properties come in groups, each with its own notify signal, so a moving position redraws the
/// time line and not the bars around it.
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

    Q_PROPERTY(AbstractMediaPlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(bool handedOver READ handedOver NOTIFY playerChanged)

    // Playback, as mirrored from the player.
    Q_PROPERTY(bool playing READ playing NOTIFY playbackChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY playbackChanged)
    Q_PROPERTY(double duration READ duration NOTIFY playbackChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY playbackChanged)
    Q_PROPERTY(bool showTimeLine READ showTimeLine NOTIFY playbackChanged)
    Q_PROPERTY(bool subtitlesActive READ subtitlesActive NOTIFY playbackChanged)

    // The time line.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY positionChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY positionChanged)

    // Error panel, and the badge of a live stream being reconnected.
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY errorChanged)
    Q_PROPERTY(QString playbackError READ playbackError NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)

    // Controls and the window.
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsChanged)
    Q_PROPERTY(bool exiting READ exiting NOTIFY controlsChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)

    // Volume and the label at the top centre.
    Q_PROPERTY(int volume READ volume NOTIFY labelChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY labelChanged)
    Q_PROPERTY(QString labelText READ labelText NOTIFY labelChanged)
    Q_PROPERTY(bool labelVisible READ labelVisible NOTIFY labelChanged)

    // Speed.
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(QString speedButtonLabel READ speedButtonLabel NOTIFY rateChanged)

    // Picture size.
    Q_PROPERTY(int aspectMode READ aspectMode NOTIFY pictureChanged)
    Q_PROPERTY(VideoFit::Mode fitMode READ fitMode NOTIFY pictureChanged)
    Q_PROPERTY(double forcedAspect READ forcedAspect NOTIFY pictureChanged)

    // Menus.
    Q_PROPERTY(PlayerMenuModel::Kind openMenu READ openMenu NOTIFY openMenuChanged)
    Q_PROPERTY(PlayerMenuModel *menu READ menu CONSTANT)

    // Skip intro.
    Q_PROPERTY(bool skipIntroOffered READ skipIntroOffered NOTIFY skipIntroOfferedChanged)

    // Episodes.
    Q_PROPERTY(bool hasNextEpisode READ hasNextEpisode NOTIFY episodesChanged)
    Q_PROPERTY(bool showEpisodesButton READ showEpisodesButton NOTIFY episodesChanged)
    Q_PROPERTY(int currentSeason READ currentSeason NOTIFY episodesChanged)
    Q_PROPERTY(int chosenSeason READ chosenSeason NOTIFY episodesChanged)
    Q_PROPERTY(bool episodesOpen READ episodesOpen NOTIFY episodesOpenChanged)
    Q_PROPERTY(SeasonChipModel *seasons READ seasons CONSTANT)
    Q_PROPERTY(EpisodeCardModel *episodeCards READ episodeCards CONSTANT)

    // Quality choice of a live channel.
    Q_PROPERTY(QualityOptionModel *qualityOptions READ qualityOptions CONSTANT)
    Q_PROPERTY(QString selectedVariantId READ selectedVariantId NOTIFY selectedVariantIdChanged)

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
        /// Fetches pictures ahead, giving up after the limit.
        std::function<QCoro::Task<void>(QStringList, std::chrono::milliseconds, QPointer<QObject>)> warmUpStills;
        ProgressStore *progress = nullptr;
        /// Makes the page's own player (libmpv's unless replaced).
        std::function<AbstractMediaPlayer *(QObject *parent)> createPlayer;
    };

    explicit PlayerScreenController(QObject *parent = nullptr);
    ~PlayerScreenController() override;

    /// Replaces the defaults (before start()).
    void setDependencies(Dependencies dependencies);
    /// Timer lengths (tests shorten them).
    void setTimerIntervals(std::chrono::milliseconds hide, std::chrono::milliseconds label,
                           std::chrono::milliseconds progress);

    const PlayerRequest &request() const { return m_request; }
    void setRequest(const PlayerRequest &request);
    bool isLive() const { return m_request.isLive; }
    QString titleLine() const;
    QString errorText() const;

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);

    AbstractMediaPlayer *player() const { return m_player; }
    bool handedOver() const { return m_handedOver; }

    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    double duration() const { return m_duration; }
    QString durationText() const;
    bool showTimeLine() const { return m_duration >= 0.001; }
    bool subtitlesActive() const { return m_subtitleTrack.isReal(); }

    double position() const { return m_position; }
    QString positionText() const;
    double sliderValue() const;
    bool dragging() const { return m_dragFraction.has_value(); }

    QString playbackError() const { return m_playbackError; }
    bool reconnecting() const;
    bool hasError() const { return !m_playbackError.isEmpty(); }

    bool controlsVisible() const { return m_controlsVisible; }
    bool exiting() const { return m_exiting; }
    /// The window's full-screen state, as the shell reports it.
    bool fullScreen() const { return m_fullScreen; }
    void setFullScreen(bool fullScreen);

    int volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    QString labelText() const;
    bool labelVisible() const { return m_volumeLabelVisible || !m_transientLabel.isEmpty(); }

    double rate() const { return m_rate; }
    QString speedButtonLabel() const;

    int aspectMode() const { return m_aspectMode; }
    VideoFit::Mode fitMode() const;
    double forcedAspect() const;

    PlayerMenuModel::Kind openMenu() const { return m_openMenu; }
    PlayerMenuModel *menu() { return &m_menu; }

    bool skipIntroOffered() const;
    bool skipIntroUsed() const { return m_skipIntroUsed; }

    bool hasNextEpisode() const { return nextEpisode().has_value(); }
    bool showEpisodesButton() const { return m_episodes.size() > 1; }
    int currentSeason() const { return m_currentSeason; }
    int chosenSeason() const { return m_shownSeason.value_or(m_currentSeason); }
    bool episodesOpen() const { return m_episodesOpen; }
    SeasonChipModel *seasons() { return &m_seasons; }
    EpisodeCardModel *episodeCards() { return &m_episodeCards; }
    const QList<Episode> &episodes() const { return m_episodes; }
    std::optional<Episode> nextEpisode() const;
    std::optional<Episode> previousEpisode() const;

    QualityOptionModel *qualityOptions() { return &m_qualityOptions; }
    QString selectedVariantId() const { return m_selectedVariantId; }

    /// A live page can zap when the list it came from has another channel (and it shows that list's
    /// shared player); an episode can go to its neighbours in the series.
    bool canSwitchChannel(int delta) const;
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
    Q_INVOKABLE void showControls();
    /// Records the position under the request's progress key (when the duration is known).
    Q_INVOKABLE void saveProgress();
    /// Escape / Backspace.
    Q_INVOKABLE void backAction();
    /// F11, F and a double click on the picture.
    Q_INVOKABLE void fullScreenAction();
    /// The full-screen button of the bottom bar.
    Q_INVOKABLE void toggleFullScreen();
    /// A key press; true when it was handled.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    /// Whether handleKey takes this key: the page claims it ahead of the window's shortcuts (the
    /// shell's F11 must not toggle full screen under a player that closes on F11).
    Q_INVOKABLE bool handlesKey(int key, int modifiers) const;
    Q_INVOKABLE void pointerMoved() { showControls(); }
    Q_INVOKABLE void wheel(double verticalDelta);
    /// Acts at once; a double click that follows takes back what the click did to playback.
    Q_INVOKABLE void pictureClicked();
    /// The F11 action, after undoing the play/pause of the double click's first click.
    Q_INVOKABLE void pictureDoubleClicked();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void setVolumeLevel(double level);
    Q_INVOKABLE void toggleMute();
    /// Time line: a press-and-drag moves the knob; releasing seeks there; a click seeks at once.
    Q_INVOKABLE void dragTo(double fraction);
    Q_INVOKABLE void endDrag();
    Q_INVOKABLE void seekToFraction(double fraction);
    /// "Tentar de novo".
    Q_INVOKABLE void retry();
    Q_INVOKABLE void chooseVariant(const QString &channelId);

    Q_INVOKABLE void showMenu(PlayerMenuModel::Kind menu);
    Q_INVOKABLE void closeMenu();
    /// An entry of the open menu (its row in `menu`).
    Q_INVOKABLE void chooseMenuEntry(int index);
    Q_INVOKABLE void cycleAspect();
    Q_INVOKABLE void skipIntro();
    Q_INVOKABLE void playNextEpisode();
    Q_INVOKABLE void openEpisodes();
    Q_INVOKABLE void chooseSeason(int season);
    /// A card of the episode panel (its row in `episodeCards`).
    Q_INVOKABLE void chooseEpisodeCard(int index);
    void switchEpisode(const Episode &episode);
    /// The next channel of the live list, or the next episode.
    Q_INVOKABLE void goNext();
    /// The previous channel of the live list, or the previous episode.
    Q_INVOKABLE void goPrevious();
    /// Steps `delta` channels through the live list the page came from; the page then shows that
    /// channel (name, logo, guide, quality choice) with its controls.
    Q_INVOKABLE void switchChannel(int delta);

    /// Whether the hide timer is running (tests).
    bool hideTimerActive() const { return m_hideTimer.isActive(); }

Q_SIGNALS:
    void requestChanged();
    void scopeChanged();
    void playerChanged();
    void playbackChanged();
    void positionChanged();
    void errorChanged();
    void controlsChanged();
    void fullScreenChanged();
    void labelChanged();
    void rateChanged();
    void pictureChanged();
    void openMenuChanged();
    void skipIntroOfferedChanged();
    void episodesChanged();
    void episodesOpenChanged();
    void selectedVariantIdChanged();
    void navigationChanged();
    /// The page should leave its page stack.
    void closeRequested();
    /// The page should be replaced by a player page for `request` (the next episode).
    void replaceRequested(const PlayerRequest &request);
    /// The window should enter (true) or leave full screen.
    void fullScreenSwitchRequested(bool on);

private:
    void subscribe();
    void restartHideTimer();
    void onHideTimeout();
    void setControlsVisible(bool visible);
    void showVolumeLabel();
    void onPlayerError(const QString &message);
    void setPlaybackError(const QString &message);
    void setExiting();
    void setEpisodesOpen(bool open);
    void setOpenMenu(PlayerMenuModel::Kind menu);
    void updateMenu();
    void updateEpisodeModels();
    void updateSkipIntroOffered();
    QCoro::Task<void> loadSeriesData();
    QCoro::Task<void> openEpisodesTask();
    QCoro::Task<void> chooseSeasonTask(int season);
    QStringList stillsOfSeason(int season) const;
    std::optional<Episode> currentEpisode() const;
    QString currentEpisodeId() const;
    std::optional<ServerCredentials> credentials() const;
    QStringList secrets() const;
    void switchFullScreen(bool on);
    void adoptChannel(const PlayerRequest &channel);
    /// The page shows the player of the live list it came from (handed over, with its switcher).
    bool sharesListPlayer() const;
    /// Shows the list preview's "unavailable" state of the channel, now and whenever it changes.
    void followSharedFailure();

    Dependencies m_deps;
    PlayerRequest m_request;
    QPointer<AppScope> m_scope;
    bool m_fullScreen = false;
    bool m_released = false;
    QPointer<AbstractMediaPlayer> m_player;
    /// Brings back a live stream that dropped (the preview's own when the player was lent).
    QPointer<LiveReconnector> m_reconnector;
    bool m_handedOver = false;
    bool m_started = false;
    QList<QMetaObject::Connection> m_subscriptions;

    bool m_playing = false;
    bool m_buffering = true;
    double m_position = 0;
    double m_duration = 0;
    PlayerTrackLists m_tracks;
    PlayerTrack m_audioTrack;
    PlayerTrack m_subtitleTrack;

    QString m_playbackError;
    LiveRecoveryFlags m_flags;
    bool m_controlsVisible = true;
    bool m_exiting = false;
    int m_volume = 100;
    bool m_muted = false;
    QString m_transientLabel;
    bool m_volumeLabelVisible = false;
    double m_rate = 1.0;
    int m_aspectMode = 0;
    PlayerMenuModel::Kind m_openMenu = PlayerMenuModel::Kind::None;
    bool m_episodesOpen = false;
    bool m_skipIntroUsed = false;
    bool m_skipIntroOffered = false;
    /// The last click on the picture toggled play/pause.
    bool m_clickToggledPlayback = false;
    std::optional<double> m_dragFraction;
    QList<Episode> m_episodes;
    int m_currentSeason = 0;
    std::optional<int> m_shownSeason;
    ProgressMap m_progressEntries;
    QString m_selectedVariantId;

    PlayerMenuModel m_menu;
    SeasonChipModel m_seasons;
    EpisodeCardModel m_episodeCards;
    QualityOptionModel m_qualityOptions;

    QTimer m_hideTimer;
    QTimer m_labelTimer;
    QTimer m_progressTimer;
};
