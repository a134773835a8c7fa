#pragma once

#include "playback/PlayerTrack.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// What `open` is given: the address, its HTTP request headers and an optional start position.
struct MediaRequest
{
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<double> startSeconds;
    /// An endless live stream: the network layer reconnects by itself when the server closes it.
    bool live = false;

    /// The request every stream of the program uses: `User-Agent` = BrowserUserAgent, and the start
    /// position when one is given.
    static MediaRequest withBrowserAgent(QString url, std::optional<double> startSeconds = std::nullopt);
    /// The same for a live channel.
    static MediaRequest forLive(QString url);
};

/// The latest values a player reported, readable at any time (a screen that takes over a running
/// player copies them).
struct PlayerState
{
    bool playing = false;
    double position = 0;  ///< seconds
    double duration = 0;  ///< seconds; 0 while unknown
    bool buffering = true;
    PlayerTrackLists tracks;
    PlayerTrack audioTrack;    ///< null until the media's track list is known
    PlayerTrack subtitleTrack; ///< null until known; "no" when no subtitle is selected
    bool eofReached = false;
    double volume = 100;
    double rate = 1.0;
};

/// The player as a screen drives and watches it: the operations and the change signals, nothing of
/// the video surface. `MediaPlayer` is the libmpv one; tests put a scripted one in its place, so the
/// screen's rules run without libmpv and without a server.
///
/// Operations never block and return false once the player was disposed; their effects come back as
/// the signals below (a real player reports them later, on the UI thread).
class AbstractMediaPlayer : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool disposed READ isDisposed NOTIFY disposedChanged)

public:
    using QObject::QObject;

    /// The latest reported values.
    virtual const PlayerState &currentState() const = 0;
    bool playing() const { return currentState().playing; }
    double position() const { return currentState().position; }
    double duration() const { return currentState().duration; }
    bool buffering() const { return currentState().buffering; }
    const PlayerTrackLists &tracks() const { return currentState().tracks; }
    PlayerTrack audioTrack() const { return currentState().audioTrack; }
    PlayerTrack subtitleTrack() const { return currentState().subtitleTrack; }
    virtual bool isDisposed() const = 0;

    /// Short probing, no cache pauses until the stream has played more than 5 s.
    virtual bool applyStreamOptions() = 0;
    virtual bool disableHardwareDecoding() = 0;
    /// Loads the address with its headers and start position and starts playing. An unreachable
    /// address does not fail here; it shows up as error events.
    virtual bool open(const MediaRequest &request) = 0;
    /// Toggles pause; a stream that played to its end starts again from the beginning.
    virtual bool playOrPause() = 0;
    /// Absolute seek, whole milliseconds.
    virtual bool seek(qint64 positionMs) = 0;
    /// 0 to 100.
    virtual bool setVolume(double volume) = 0;
    virtual bool setRate(double rate) = 0;
    virtual bool setAudioTrack(const PlayerTrack &track) = 0;
    /// "no" switches subtitles off.
    virtual bool setSubtitleTrack(const PlayerTrack &track) = 0;
    /// Ends the player. Later calls fail. Idempotent.
    virtual void dispose() = 0;

Q_SIGNALS:
    void playingChanged();
    void positionChanged();
    void durationChanged();
    void bufferingChanged();
    void tracksChanged();
    void currentTracksChanged();
    void disposedChanged();
    /// A playback error: the text of a libmpv error message from the modules that report failures
    /// (libavformat's "tcp:" failures included), or a stream that ended before its end (a live stream
    /// has none; a file's is its duration).
    void errorOccurred(const QString &message);
};
