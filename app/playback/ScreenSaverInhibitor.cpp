/*
 * Keeps the desktop's screen saver off through D-Bus while playback asks for it. setHeld records
 * who is holding and, when the overall state flips, announces it and calls sync, which compares
 * the wanted state with the cookie and sends the one request that closes the gap. The requests are
 * asynchronous, so the signal reports the wanted state before the service has answered.
 */
#include "playback/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

using namespace Qt::StringLiterals;

namespace {
const QString objectPath = u"/org/freedesktop/ScreenSaver"_s;
const QString interfaceName = u"org.freedesktop.ScreenSaver"_s;
} // namespace

ScreenSaverInhibitor &ScreenSaverInhibitor::instance()
{
    static ScreenSaverInhibitor inhibitor;
    return inhibitor;
}

// The holder pointer serves only as an identity and is never dereferenced here.
void ScreenSaverInhibitor::setHeld(const void *holder, bool held)
{
    const bool before = isInhibiting();
    if (held)
        m_holders.insert(holder);
    else
        m_holders.remove(holder);
    if (isInhibiting() == before)
        return;
    Q_EMIT inhibitingChanged(isInhibiting());
    sync();
}

void ScreenSaverInhibitor::sync()
{
    // One request at a time; the answer calls sync() again, so rapid play/pause ends in the last state.
    if (m_requestInFlight)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (isInhibiting() && !m_cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(m_service, objectPath, interfaceName, u"Inhibit"_s);
        call << u"Pelmox"_s << u"Reproduzindo vídeo"_s;
        m_requestInFlight = true;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        // If playback pauses while Inhibit is under way, the cookie is stored first and the sync()
        // below then sends UnInhibit with it.
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            m_requestInFlight = false;
            QDBusPendingReply<uint> reply = *w;
            // No screen-saver service on this desktop: nothing to hold off.
            if (reply.isError())
                return;
            m_cookie = reply.value();
            sync();
        });
    } else if (!isInhibiting() && m_cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(m_service, objectPath, interfaceName, u"UnInhibit"_s);
        call << *m_cookie;
        // Cleared before the answer, so a cookie is released only once and a later hold asks for a
        // new one.
        m_cookie.reset();
        m_requestInFlight = true;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            m_requestInFlight = false;
            sync();
        });
    }
}
