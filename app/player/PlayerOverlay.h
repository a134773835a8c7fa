#pragma once

#include "playback/AbstractMediaPlayer.h"
#include "playback/VideoFit.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

/// What the player page draws over the picture and how it answers the pointer and the keys: the
/// controls that hide while playback runs undisturbed, the label at the top centre (the volume, or the
/// name of the picture size just chosen), the volume itself, the picture size, clicks and double
/// clicks on the picture, and the page's keys.
///
/// It knows the page through `Page`: whether the controls may hide, what a click closes first, and
/// what clicks and keys do to playback, full screen and the live list.
class PlayerOverlay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its overlay")
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsChanged)

    // Volume and the label at the top centre.
    Q_PROPERTY(int volume READ volume NOTIFY labelChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY labelChanged)
    Q_PROPERTY(QString labelText READ labelText NOTIFY labelChanged)
    Q_PROPERTY(bool labelVisible READ labelVisible NOTIFY labelChanged)

    // Picture size: an index of PlayerText::aspectModes, how the picture fits, and a forced ratio.
    Q_PROPERTY(int aspectMode READ aspectMode NOTIFY pictureChanged)
    Q_PROPERTY(VideoFit::Mode fitMode READ fitMode NOTIFY pictureChanged)
    Q_PROPERTY(double forcedAspect READ forcedAspect NOTIFY pictureChanged)

public:
    static constexpr std::chrono::milliseconds defaultHideDelay{4500};
    static constexpr std::chrono::milliseconds defaultLabelDelay{1200};

    /// What the overlay asks of its page; unset members answer no and do nothing.
    struct Page
    {
        /// Playback runs undisturbed (playing, not buffering, nothing open, no drag).
        std::function<bool()> controlsMayHide;
        /// Closes the episode panel or the open menu; false when nothing was open.
        std::function<bool()> closeWhatIsOpen;
        /// A click on the picture plays or pauses (else it only shows the controls).
        std::function<bool()> clickTogglesPlayback;
        std::function<void()> togglePlayPause;
        /// Undoes a play/pause without showing anything (the double click's first click).
        std::function<void()> undoPlayPause;
        std::function<void()> fullScreenAction;
        /// Escape and Backspace.
        std::function<void()> back;
        std::function<void(double seconds)> seekBy;
        /// Whether a step of `step` channels through the live list leads somewhere.
        std::function<bool(int step)> canZap;
        std::function<void(int step)> zap;
    };

    explicit PlayerOverlay(QObject *parent = nullptr);

    void setPage(Page page) { m_page = std::move(page); }
    /// The player the volume goes to; none until playback starts.
    void setPlayer(AbstractMediaPlayer *player) { m_player = player; }
    /// Timer lengths (tests shorten them).
    void setTimerIntervals(std::chrono::milliseconds hide, std::chrono::milliseconds label);

    bool controlsVisible() const { return m_controlsVisible; }
    int volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    QString labelText() const;
    bool labelVisible() const { return m_volumeLabelVisible || !m_transientLabel.isEmpty(); }
    int aspectMode() const { return m_aspectMode; }
    VideoFit::Mode fitMode() const;
    double forcedAspect() const;
    /// The picture size a page starts with (live channels fill the page).
    void setAspectMode(int mode);

    Q_INVOKABLE void showControls();
    Q_INVOKABLE void pointerMoved() { showControls(); }
    Q_INVOKABLE void wheel(double verticalDelta);
    Q_INVOKABLE void setVolumeLevel(double level);
    /// A volume step of `steps` × 5 from the current level.
    void stepVolume(int steps) { setVolumeLevel(m_volume + 5 * steps); }
    Q_INVOKABLE void toggleMute();
    /// Acts at once; a double click that follows takes back what the click did to playback.
    Q_INVOKABLE void pictureClicked();
    /// The full-screen action, after undoing the play/pause of the double click's first click.
    Q_INVOKABLE void pictureDoubleClicked();

    /// The next picture size, named in the label.
    Q_INVOKABLE void cycleAspect();
    /// A key press; true when it was handled.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    /// Whether handleKey takes this key: the page claims it ahead of the window's shortcuts (the
    /// shell's F11 must not toggle full screen under a player that closes on F11).
    Q_INVOKABLE bool handlesKey(int key, int modifiers) const;

    /// Shows `text` in the label place for a moment.
    void showLabel(const QString &text);
    /// The controls hide after the delay, unless the page says they may not by then.
    void restartHideTimer() { m_hideTimer.start(); }
    /// The controls stay until the next restartHideTimer.
    void holdControls() { m_hideTimer.stop(); }
    /// Stops both timers for good (the page goes).
    void stop();
    /// Whether the hide timer is running (tests).
    bool hideTimerActive() const { return m_hideTimer.isActive(); }

Q_SIGNALS:
    void controlsChanged();
    void labelChanged();
    void pictureChanged();

private:
    void setControlsVisible(bool visible);
    void showVolumeLabel();
    void onHideTimeout();

    Page m_page;
    QPointer<AbstractMediaPlayer> m_player;
    bool m_controlsVisible = true;
    int m_volume = 100;
    bool m_muted = false;
    QString m_transientLabel;
    bool m_volumeLabelVisible = false;
    int m_aspectMode = 0;
    /// The last click on the picture toggled play/pause.
    bool m_clickToggledPlayback = false;
    QTimer m_hideTimer;
    QTimer m_labelTimer;
};
