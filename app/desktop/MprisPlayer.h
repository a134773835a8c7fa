#pragma once

#include "player/PlayerScreenController.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class AbstractMediaPlayer;
class LiveTvController;

/// What the desktop's media controls see of one player page, or of the live TV screen's preview, in
/// the terms of the MPRIS player interface (org.mpris.MediaPlayer2.Player): its property values and
/// its methods, with no bus in sight, so the mapping is tested on its own. `MprisService` puts it on
/// the session bus.
///
/// Times are microseconds. Metadata: a track id that changes with what plays (a zap, another page),
/// the title (an episode's "T1 E2", with the series as artist and album), the cover or channel logo
/// as a local file when the cover cache holds it, and the length of movies and episodes (none for
/// live channels). The preview shows the channel's name with the programme running now as artist;
/// Next and Previous move along the channel list as its Up and Down keys do.
class MprisPlayer : public QObject
{
    Q_OBJECT

public:
    /// Where the cover cache keeps an address's bytes (empty: nowhere); the cover pipeline's unless
    /// replaced.
    using CoverFile = std::function<QString(const QString &url)>;

    explicit MprisPlayer(PlayerScreenController *screen, QObject *parent = nullptr);
    /// The preview of a live TV screen.
    explicit MprisPlayer(LiveTvController *live, QObject *parent = nullptr);

    void setCoverFile(CoverFile coverFile);
    PlayerScreenController *screen() const { return m_screen; }
    LiveTvController *live() const;

    /// Every property of the player interface but Position, by its D-Bus name.
    QVariantMap properties() const { return m_properties; }
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong position() const;
    double volume() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canSeek() const;
    QString trackId() const;

    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    /// Relative seek; ignored on live channels.
    void seek(qlonglong offsetUs);
    /// Absolute seek on the current track; ignored for another track or outside 0..length.
    void setPosition(const QString &trackId, qlonglong positionUs);
    void setVolume(double volume);

Q_SIGNALS:
    /// Properties whose value changed (Position never is one: it moves all the time).
    void propertiesChanged(const QVariantMap &changed);
    /// The position jumped (a seek from anywhere), to `positionUs`.
    void seeked(qlonglong positionUs);

public:
    /// Reads everything again (the programme running now moves on with the clock).
    void refresh();

private:
    void watchPosition();
    AbstractMediaPlayer *previewPlayer() const;
    bool previewShowsChannel() const;
    QVariantMap previewMetadata() const;
    QString artFile(const QString &url) const;

    QPointer<PlayerScreenController> m_screen;
    QPointer<LiveTvController> m_live;
    QTimer m_clock;
    CoverFile m_coverFile;
    QVariantMap m_properties;
    QString m_trackKey;
    int m_trackNumber = 0;
    double m_lastPosition = 0;
    QElapsedTimer m_sinceLastPosition;
};
