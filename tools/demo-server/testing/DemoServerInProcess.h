#pragma once

#include "DemoServer.h"

#include <QString>

#include <memory>

/// The demo server inside the test's own process, on a free port of 127.0.0.1, for tests where it is
/// only a peer: no child process to start, and its faults and request log ("/_control/...", see
/// DemoControl.h) work as they do on the separate server. It answers from the test's event loop, so
/// the test must keep that running while it waits (QTRY_…, QSignalSpy::wait, QCoro::waitFor), as it
/// does anyway for its own requests. Its pictures are drawn with fonts: a test that asks for covers or
/// logos needs a QGuiApplication (QTEST_MAIN), not QTEST_GUILESS_MAIN. Link the CMake target
/// `demo_server_in_process`.
///
///     DemoServerInProcess server;
///     QVERIFY2(server.start(), qPrintable(server.errorString()));
class DemoServerInProcess
{
public:
    DemoServerInProcess() { m_settings.mediaDirectory = QStringLiteral(PELMOX_DEMO_MEDIA_DIR); }

    bool start()
    {
        m_server = std::make_unique<Demo::DemoServer>(m_settings);
        if (m_server->start(0, &m_error))
            return true;
        m_server.reset();
        return false;
    }

    quint16 port() const { return m_server ? m_server->port() : 0; }
    /// The provider server's address, e.g. http://127.0.0.1:41234.
    QString providerUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port()); }
    /// The service backend's base URL, ending in "/api".
    QString backendUrl() const { return providerUrl() + QStringLiteral("/api"); }
    QString errorString() const { return m_error; }

private:
    Demo::ServerSettings m_settings;
    std::unique_ptr<Demo::DemoServer> m_server;
    QString m_error;
};
