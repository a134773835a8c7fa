/*
 * Publishes the current player page or live preview on the session bus. The two registries
 * announce a change of source, update picks one, and follow replaces the MprisPlayer that
 * describes it. The bus object and its adaptors are created with the first source and kept across
 * later ones, until no source remains and withdraw takes them down. Property reads go through the
 * adaptor to the current player's stored map, while playback commands are queued onto the event
 * loop.
 */
#include "desktop/MprisService.h"

#include "base/Logging.h"
#include "desktop/MprisPlayer.h"
#include "livetv/LivePreviewRegistry.h"
#include "livetv/LiveTvController.h"
#include "player/PlayerScreenController.h"
#include "player/PlayerScreenRegistry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace {

const QString playerInterface = u"org.mpris.MediaPlayer2.Player"_s;

} // namespace

MprisService::MprisService(QObject *parent) : QObject(parent)
{
    connect(&PlayerScreenRegistry::instance(), &PlayerScreenRegistry::currentChanged, this, &MprisService::update);
    connect(&LivePreviewRegistry::instance(), &LivePreviewRegistry::currentChanged, this, &MprisService::update);
    // Picks up a page or preview that became current before this service began to listen.
    update();
}

// The bus name belongs to the connection, not to this object, so it has to be released explicitly.
MprisService::~MprisService()
{
    withdraw();
}

// A repeated call does nothing while the service lives. The application object must exist already,
// as it becomes the service's parent; without a session bus no service is created.
void MprisService::startForProcess()
{
    static QPointer<MprisService> service;
    if (service || !QDBusConnection::sessionBus().isConnected())
        return;
    service = new MprisService(QCoreApplication::instance());
}

void MprisService::update()
{
    // A player page goes over the preview (full screen on the previewed channel, or a title opened
    // from elsewhere); once it closes the preview is what plays again.
    if (PlayerScreenController *screen = PlayerScreenRegistry::instance().current())
        follow(screen, nullptr);
    else
        follow(nullptr, LivePreviewRegistry::instance().current());
}

void MprisService::follow(PlayerScreenController *screen, LiveTvController *live)
{
    // A notification that leaves the same source in place keeps the player, and with it the track
    // number and the position baseline.
    if (m_player && m_player->screen() == screen && m_player->live() == live)
        return;
    if (!screen && !live) {
        withdraw();
        return;
    }
    // Deleting the old player also drops its signal connections, so nothing from the former page
    // reaches the bus afterwards.
    delete m_player.data();
    m_player = screen ? new MprisPlayer(screen, this) : new MprisPlayer(live, this);
    // The player's first refresh ran in its constructor, before this connection, and is not
    // forwarded. That is why the full map is sent below when the object is already on the bus.
    connect(m_player, &MprisPlayer::propertiesChanged, this,
            [this](const QVariantMap &changed) { sendPropertiesChanged(playerInterface, changed); });
    if (m_object) {
        // Another page took over: what the bus shows is all new.
        sendPropertiesChanged(playerInterface, m_player->properties());
    }
    publish();
    // Checked again because publish leaves m_object null when registration fails. The adaptor
    // outlives individual players, so each new player's seeked signal has to be connected to it.
    if (m_object) {
        auto *adaptor = m_object->findChild<MprisPlayerAdaptor *>();
        connect(m_player, &MprisPlayer::seeked, adaptor, &MprisPlayerAdaptor::Seeked);
    }
}

void MprisService::publish()
{
    if (m_object)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_object = new QObject(this);
    // Adaptors attach themselves to the object as children: ExportAdaptors finds them there, and
    // deleting m_object removes them too.
    new MprisRootAdaptor(m_object);
    new MprisPlayerAdaptor(m_object, this);
    // The object is registered before the name, so a client that reacts to the name appearing
    // already finds something to talk to.
    if (!bus.registerObject(objectPath, m_object, QDBusConnection::ExportAdaptors)) {
        qCWarning(lcPlayer).noquote() << u"the media controls' object could not be registered"_s;
        delete m_object;
        m_object = nullptr;
        return;
    }
    // A second running copy takes a name of its own, as the media-player convention allows.
    QString name = serviceName;
    if (!bus.registerService(name)) {
        // With process id 4321 the name ends in ".instance4321". If this one is refused as well,
        // the object is taken down again and m_object returns to null, so a later publish can
        // retry.
        name = serviceName + u".instance"_s + QString::number(QCoreApplication::applicationPid());
        if (!bus.registerService(name)) {
            qCWarning(lcPlayer).noquote() << u"no media controls: the bus name is taken"_s;
            bus.unregisterObject(objectPath);
            delete m_object;
            m_object = nullptr;
            return;
        }
    }
    // Remembers which of the two names was obtained, so that withdraw releases that one.
    m_heldName = name;
    qCInfo(lcPlayer).noquote() << u"media controls on the session bus as %1"_s.arg(name);
}

// Can be called repeatedly: with no player and no object there is nothing left to do. The name
// goes before the object, the reverse of publish, so the name does not point at an empty path.
void MprisService::withdraw()
{
    delete m_player.data();
    if (!m_object)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!m_heldName.isEmpty())
        bus.unregisterService(m_heldName);
    bus.unregisterObject(objectPath);
    delete m_object;
    m_object = nullptr;
    m_heldName.clear();
}

void MprisService::sendPropertiesChanged(const QString &interface, const QVariantMap &changed)
{
    if (!m_object || changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, u"org.freedesktop.DBus.Properties"_s,
                                                     u"PropertiesChanged"_s);
    // The last argument lists properties whose value a client would have to fetch again. It stays
    // empty because the new values are sent along.
    signal << interface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

// --- The player interface --------------------------------------------------------------------------

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject *object, MprisService *service)
    : QDBusAbstractAdaptor(object), m_service(service)
{
}

// Returns an invalid variant when there is no player or the name is unknown, which leaves the
// fallback to each getter.
QVariant MprisPlayerAdaptor::value(const QString &name) const
{
    MprisPlayer *player = m_service->player();
    return player ? player->properties().value(name) : QVariant();
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    const QVariant status = value(u"PlaybackStatus"_s);
    return status.isValid() ? status.toString() : u"Stopped"_s;
}
QString MprisPlayerAdaptor::loopStatus() const { return u"None"_s; }
// An invalid variant converts to 0.0, which is no usable rate, so normal speed is substituted. The
// two rate limits below do the same.
double MprisPlayerAdaptor::rate() const { return value(u"Rate"_s).isValid() ? value(u"Rate"_s).toDouble() : 1.0; }
bool MprisPlayerAdaptor::shuffle() const { return false; }
QVariantMap MprisPlayerAdaptor::metadata() const { return value(u"Metadata"_s).toMap(); }
double MprisPlayerAdaptor::volume() const { return value(u"Volume"_s).toDouble(); }
double MprisPlayerAdaptor::minimumRate() const { return value(u"MinimumRate"_s).isValid() ? value(u"MinimumRate"_s).toDouble() : 1.0; }
double MprisPlayerAdaptor::maximumRate() const { return value(u"MaximumRate"_s).isValid() ? value(u"MaximumRate"_s).toDouble() : 1.0; }
// Without a player, this and the other capability getters convert an invalid variant to false.
bool MprisPlayerAdaptor::canGoNext() const { return value(u"CanGoNext"_s).toBool(); }
bool MprisPlayerAdaptor::canGoPrevious() const { return value(u"CanGoPrevious"_s).toBool(); }
bool MprisPlayerAdaptor::canPlay() const { return value(u"CanPlay"_s).toBool(); }
bool MprisPlayerAdaptor::canPause() const { return value(u"CanPause"_s).toBool(); }
bool MprisPlayerAdaptor::canSeek() const { return value(u"CanSeek"_s).toBool(); }

// Asks the player directly, since the stored property map holds no position.
qlonglong MprisPlayerAdaptor::position() const
{
    MprisPlayer *player = m_service->player();
    return player ? player->position() : 0;
}

// Acts at once instead of going through call, as it changes a level and does not close or replace
// the page.
void MprisPlayerAdaptor::setVolume(double volume)
{
    if (MprisPlayer *player = m_service->player())
        player->setVolume(volume);
}

// The player is fixed when the call arrives. If another source takes over before the queue is
// reached, the guarded pointer is null and the action is dropped instead of hitting the new page.
void MprisPlayerAdaptor::call(std::function<void(MprisPlayer &)> action)
{
    // Queued: the action may close or replace the page, which must not happen inside the bus call's
    // own dispatch.
    QMetaObject::invokeMethod(
        m_service,
        [player = QPointer<MprisPlayer>(m_service->player()), action = std::move(action)] {
            if (player)
                action(*player);
        },
        Qt::QueuedConnection);
}

void MprisPlayerAdaptor::Next() { call([](MprisPlayer &player) { player.next(); }); }
void MprisPlayerAdaptor::Previous() { call([](MprisPlayer &player) { player.previous(); }); }
void MprisPlayerAdaptor::Pause() { call([](MprisPlayer &player) { player.pause(); }); }
void MprisPlayerAdaptor::PlayPause() { call([](MprisPlayer &player) { player.playPause(); }); }
void MprisPlayerAdaptor::Stop() { call([](MprisPlayer &player) { player.stop(); }); }
void MprisPlayerAdaptor::Play() { call([](MprisPlayer &player) { player.play(); }); }

void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    call([Offset](MprisPlayer &player) { player.seek(Offset); });
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
{
    // The path is copied into the closure because the bus argument is a reference that may not
    // outlast the call, while the action runs later.
    call([track = TrackId.path(), Position](MprisPlayer &player) { player.setPosition(track, Position); });
}

void MprisPlayerAdaptor::OpenUri(const QString &)
{
    // Nothing is opened from outside: every stream needs the signed-in account.
}
