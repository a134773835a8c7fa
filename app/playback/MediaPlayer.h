#pragma once

#include "playback/AbstractMediaPlayer.h"
#include "playback/MpvPlayerEvents.h"
#include "playback/VideoFit.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;

/// One libmpv instance: created with the program's base options, driven through a few operations and
/// observed through Qt signals.
///
/// Every operation is asynchronous: it is queued and sent to libmpv one after another (libmpv may
/// reorder asynchronous requests, so each waits for the previous reply), and nothing blocks the UI
/// thread. While a video surface is being attached, property changes and opens wait until the surface
/// reports that its render context exists, so they land after the surface's own settings and nothing
/// is loaded before video output can work.
///
/// libmpv events reach the UI thread through its wakeup callback and a queued drain. Lives on the UI
/// thread; the libmpv core is shared with the video surface's render thread through a shared_ptr, so
/// the render context can be freed there before the core goes.
class MediaPlayer : public AbstractMediaPlayer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Players are created by the screens that own them")
    Q_PROPERTY(bool eofReached READ eofReached NOTIFY eofReachedChanged)
    Q_PROPERTY(QString subText READ subText NOTIFY subTextChanged)
    Q_PROPERTY(QString secondarySubText READ secondarySubText NOTIFY secondarySubTextChanged)

public:
    enum class LogLevel { Error, Verbose };

    /// A new player with the base options, observing its properties and receiving log messages at
    /// `level` ("error" or "v"). Null when libmpv is not loaded or refuses to start.
    static MediaPlayer *createPlayer(LogLevel level, QObject *parent = nullptr);
    ~MediaPlayer() override;
    /// Makes the process-wide instance that takes libavformat's messages (see MediaPlayer.cpp); it
    /// must be the first libmpv instance of the process. createPlayer() makes it too when needed.
    static void startLogSink();

    // --- Observed values --------------------------------------------------------------------------
    bool eofReached() const { return m_mpv.player.eofReached; }
    QString subText() const { return m_mpv.subText; }
    QString secondarySubText() const { return m_mpv.secondarySubText; }
    /// The latest values of everything the player observes.
    const PlayerState &currentState() const override { return m_mpv.player; }
    bool isDisposed() const override { return !m_core; }

    // --- Operations (false when the player was disposed) ------------------------------------------
    bool applyStreamOptions() override;
    bool disableHardwareDecoding() override;
    bool open(const MediaRequest &request) override;
    bool playOrPause() override;
    bool seek(qint64 positionMs) override;
    bool setVolume(double volume) override;
    bool setRate(double rate) override;
    bool setAudioTrack(const PlayerTrack &track) override;
    bool setSubtitleTrack(const PlayerTrack &track) override;
    /// Stops playback; the player can open something else later.
    bool stop();
    /// Ends the libmpv instance. Later calls fail. Idempotent.
    void dispose() override;

    // --- The video surface side -------------------------------------------------------------------
    /// The core, for the surface's render context; null after dispose.
    std::shared_ptr<mpv_handle> core() const { return m_core; }
    /// A surface starts showing this player: frames go to libmpv's render interface. Later property
    /// changes and opens wait for surfaceReady().
    void attachVideoSurface();
    /// The surface's render context exists: held-back operations go out now.
    void surfaceReady();
    /// How the picture is fitted into the surface, and a forced picture ratio (0 = the stream's own).
    void setVideoFit(VideoFit::Mode fit, double forcedAspect);

    /// Sets any libmpv property, queued like the operations above (tools and benchmarks: for example
    /// "ao" = "null" on a machine whose sound setup would add its own start-up time).
    bool setPropertyText(const QByteArray &name, const QString &value);
    /// A libmpv property as text, read synchronously (diagnostics and tests; never on a hot path).
    QString propertyText(const char *name) const;
    /// Operations queued or on their way to libmpv.
    int pendingOperationCount() const { return int(m_queue.size()) + (m_inFlight ? 1 : 0); }

Q_SIGNALS:
    void eofReachedChanged();
    void subTextChanged();
    void secondarySubTextChanged();
    /// Every libmpv log message at the player's log level.
    void logMessage(const QString &prefix, const QString &level, const QString &text);
    /// A video frame became visible after a file start or seek (libmpv's playback restart).
    void playbackRestarted();
    /// libmpv started loading a new file.
    void fileStarted();

private:
    friend class FfmpegLogSink;

    explicit MediaPlayer(std::shared_ptr<mpv_handle> core, QObject *parent);
    /// A libavformat message: handled by every player with media loaded.
    static void deliverSharedLogMessage(const QString &prefix, const QString &level, const QString &text);

    struct Operation
    {
        enum Kind { Property, Command } kind = Property;
        QByteArray name;     ///< property name (Property)
        QVariant value;      ///< property value, or the command's argument list (Command)
        bool waitsForSurface = true;
        std::function<void(int error)> done;
    };

    void enqueue(Operation op, bool atFront = false);
    void setProperty(const QByteArray &name, const QVariant &value, std::function<void(int)> done = {});
    void command(const QVariantList &args, std::function<void(int)> done = {});
    void pump();
    static void wakeup(void *context);
    void scheduleDrain();
    void drainEvents();
    void handleEvent(const mpv_event &event);
    /// Takes in what libmpv reported and emits the signals of what it changed.
    void apply(const MpvReport &report);
    void handleLogMessage(const QString &prefix, const QString &level, const QString &text);
    void checkEarlyEnd();

    std::shared_ptr<mpv_handle> m_core;
    int m_serial = 0; // the number in the console's created and closed lines
    MpvPlayerState m_mpv;

    std::deque<Operation> m_queue;
    std::optional<Operation> m_inFlight;
    quint64 m_nextRequestId = 1;
    quint64 m_inFlightId = 0;
    bool m_surfacePending = false;
    std::atomic_bool m_drainScheduled = false;

    /// The end was reached during this drain; judged once the drain's other values are in.
    bool m_endCheckPending = false;
    /// The current open's refusal to open a segment's protocol has been reported.
    bool m_refusalReported = false;
    /// One-shot waits of applyStreamOptions that are armed and not yet fired.
    int m_armedCacheWaits = 0;
};
