/*
 * Presents the current player to the desktop over D-Bus. MprisService keeps the MprisPlayer and
 * the bus name held, while two adaptors carry the two MPRIS interfaces. QtDBus exports an
 * adaptor's properties and public slots under the interface named in its class info, so the names,
 * types and capitals declared here are what clients see on the bus. The root adaptor answers with
 * constants; the player adaptor is given the service, whose player() can change or be null over
 * time.
 */
#pragma once

#include "desktop/MprisPlayer.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class LiveTvController;
class PlayerScreenController;

/// Puts the playing player page, or else the live TV screen's preview, on the session bus as
/// "org.mpris.MediaPlayer2.pelmox" (media keys, the desktop's media widget, playerctl): the name is
/// taken while something plays and given back when nothing does. It follows `PlayerScreenRegistry`
/// and `LivePreviewRegistry`; the values and methods are `MprisPlayer`'s.
class MprisService : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView serviceName{"org.mpris.MediaPlayer2.pelmox"};
    // MPRIS clients look for this fixed path under any name starting with
    // "org.mpris.MediaPlayer2.", so neither the path nor that prefix can be changed freely.
    static constexpr QLatin1StringView objectPath{"/org/mpris/MediaPlayer2"};

    explicit MprisService(QObject *parent = nullptr);
    ~MprisService() override;

    /// Starts following the player pages (once, from start-up; nothing happens without a session bus).
    static void startForProcess();

    /// The bus name held now (empty: none).
    QString heldName() const { return m_heldName; }
    // Null when no player is set, and also once the player has been destroyed, because m_player is
    // a QPointer.
    MprisPlayer *player() const { return m_player; }

private:
    void update();
    void follow(PlayerScreenController *screen, LiveTvController *live);
    void publish();
    void withdraw();
    // QtDBus does not announce changed adaptor properties by itself, so the standard
    // PropertiesChanged signal has to be sent by hand for clients that cache values.
    void sendPropertiesChanged(const QString &interface, const QVariantMap &changed);

    QPointer<MprisPlayer> m_player;
    QObject *m_object = nullptr;
    QString m_heldName;
};

/// org.mpris.MediaPlayer2: who the player is.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // The base class makes the adaptor a child of `object`, which therefore owns it and deletes
    // it.
    explicit MprisRootAdaptor(QObject *object) : QDBusAbstractAdaptor(object) {}
    // False here and in canRaise() agrees with the empty Quit() and Raise() slots: clients are
    // told not to offer either action.
    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Pelmox"); }
    QString desktopEntry() const { return QStringLiteral("com.pelmox.pc"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise() {}
    void Quit() {}
};

/// org.mpris.MediaPlayer2.Player: the playing page.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(bool Shuffle READ shuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    MprisPlayerAdaptor(QObject *object, MprisService *service);

    QString playbackStatus() const;
    QString loopStatus() const;
    double rate() const;
    bool shuffle() const;
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    // MPRIS counts time in microseconds, so 90 seconds is 90,000,000; the offsets and positions of
    // Seek(), SetPosition() and Seeked() use the same unit.
    qlonglong position() const;
    double minimumRate() const;
    double maximumRate() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position);
    void OpenUri(const QString &Uri);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    QVariant value(const QString &name) const;
    // The action takes a reference, so it can run only when there is a player to pass.
    void call(std::function<void(MprisPlayer &)> action);

    MprisService *m_service;
};
