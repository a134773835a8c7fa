#pragma once

#include "playback/PlayerScreenController.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

/// What the desktop's media controls see of one player page, in the terms of the MPRIS player
/// interface (org.mpris.MediaPlayer2.Player): its property values and its methods, with no bus in
/// sight, so the mapping is tested on its own. `MprisService` puts it on the session bus.
///
/// Times are microseconds. Metadata: a track id that changes with what plays (a zap, another page),
/// the title (an episode's "T1 E2", with the series as artist and album), the cover or channel logo
/// as a local file when the cover cache holds it, and the length of movies and episodes (none for
/// live channels).
class MprisPlayer : public QObject
{
    Q_OBJECT

public:
    /// Where the cover cache keeps an address's bytes (empty: nowhere); the cover pipeline's unless
    /// replaced.
    using CoverFile = std::function<QString(const QString &url)>;

    explicit MprisPlayer(PlayerScreenController *screen, QObject *parent = nullptr);

    void setCoverFile(CoverFile coverFile);
    PlayerScreenController *screen() const { return m_screen; }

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

private:
    void refresh();
    void watchPosition();

    QPointer<PlayerScreenController> m_screen;
    CoverFile m_coverFile;
    QVariantMap m_properties;
    QString m_trackKey;
    int m_trackNumber = 0;
    double m_lastPosition = 0;
    QElapsedTimer m_sinceLastPosition;
};
