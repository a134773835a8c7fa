#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

/// Holds off the desktop's screen saver while at least one holder asks for it (a shown video surface
/// whose player plays), through the org.freedesktop.ScreenSaver D-Bus service. Without a session bus
/// or that service nothing happens and nothing is reported. UI thread only.
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT

public:
    static ScreenSaverInhibitor &instance();

    /// Adds or removes `holder`; the inhibition follows whether any holder remains.
    void setHeld(const void *holder, bool held);
    bool isInhibiting() const { return !m_holders.isEmpty(); }

    /// Where the service is looked for (tests point it at their own bus name).
    void setServiceName(const QString &service) { m_service = service; }
    /// A call to the service awaits its answer.
    bool requestInFlightForTests() const { return m_requestInFlight; }

Q_SIGNALS:
    /// The wanted state changed (true: the screen saver should be held off).
    void inhibitingChanged(bool inhibiting);

private:
    ScreenSaverInhibitor() = default;
    void sync();

    QSet<const void *> m_holders;
    QString m_service = QStringLiteral("org.freedesktop.ScreenSaver");
    /// The cookie of the inhibition in force, when the service granted one.
    std::optional<uint> m_cookie;
    bool m_requestInFlight = false;
};
