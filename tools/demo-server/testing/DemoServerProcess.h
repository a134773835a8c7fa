#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

/// Runs pelmox-demo-server on a free port for a test: starts it with "--port 0", reads the "PORT <n>"
/// line and stops the process (by its own handle) when destroyed. Link the CMake target
/// `demo_server_process`, which provides the binary's path and builds the server first.
///
///     DemoServerProcess server;
///     QVERIFY2(server.start(), qPrintable(server.errorString()));
///     qputenv("PELMOX_BACKEND_URL", server.backendUrl().toUtf8());
class DemoServerProcess
{
public:
    explicit DemoServerProcess(QStringList extraArguments = {})
        : m_arguments(std::move(extraArguments))
    {
    }
    ~DemoServerProcess() { stop(); }
    DemoServerProcess(const DemoServerProcess &) = delete;
    DemoServerProcess &operator=(const DemoServerProcess &) = delete;

    static QString binaryPath()
    {
        const QString fromEnv = qEnvironmentVariable("PELMOX_DEMO_SERVER");
        if (!fromEnv.isEmpty())
            return fromEnv;
#ifdef PELMOX_DEMO_SERVER_BIN
        return QStringLiteral(PELMOX_DEMO_SERVER_BIN);
#else
        return QStringLiteral("pelmox-demo-server");
#endif
    }

    bool start(int timeoutMs = 30000)
    {
        QStringList arguments{QStringLiteral("--port"), QStringLiteral("0")};
        arguments += m_arguments;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(binaryPath(), arguments);
        if (!m_process.waitForStarted(timeoutMs)) {
            m_error = QStringLiteral("cannot start ") + binaryPath() + QStringLiteral(": ") + m_process.errorString();
            return false;
        }
        QDeadlineTimer deadline(timeoutMs);
        QByteArray out;
        while (!deadline.hasExpired()) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("PORT ")) {
                    m_port = line.mid(5).toUShort();
                    return m_port != 0;
                }
                out += line + '\n';
            }
        }
        m_error = QStringLiteral("the demo server printed no port: ") + QString::fromUtf8(out + m_process.readAllStandardError());
        stop();
        return false;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }

    quint16 port() const { return m_port; }
    /// The provider server's address, e.g. http://127.0.0.1:41234.
    QString providerUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_port); }
    /// The service backend's base URL, ending in "/api".
    QString backendUrl() const { return providerUrl() + QStringLiteral("/api"); }
    QString errorString() const { return m_error; }
    QProcess &process() { return m_process; }

private:
    QStringList m_arguments;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
