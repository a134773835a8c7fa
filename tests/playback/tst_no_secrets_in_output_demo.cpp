/*
 * Runs the real player program as a separate process against a demo server, makes a stream fail
 * and searches what was printed for the account's credentials. One server, started before the
 * first test, serves them all. Each test collects the output, confirms that the error was
 * reported, and only then scans it.
 */
#include "DemoControl.h"
#include "DemoServerProcess.h"

#include <QProcess>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;

// Everything the program prints while streams fail is free of the account's user name and password,
// in any of the forms an address carries them.
class TestNoSecretsInOutput : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;


    QByteArray runPlayer(const QStringList &arguments)
    {
        QProcess player;
        // Standard error is merged into standard output, so the single readAll below covers both.
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(PELMOX_PLAYER_DEMO_BIN),
                     QStringList{u"--provider"_s, m_server.providerUrl(), u"--user"_s, u"maria silva"_s,
                                 u"--password"_s, u"s3nha&é"_s, u"--exit-on-error"_s}
                         + arguments);
        // After 60 seconds the process is killed and waited for; whatever it printed until then is
        // still returned to the test.
        if (!player.waitForFinished(60'000)) {
            player.kill();
            player.waitForFinished();
            qWarning("the player did not reach its error panel");
        }
        const QByteArray output = player.readAll();
        if (player.exitCode() != 3)
            qWarning().noquote() << u"exit code %1; output:\n"_s.arg(player.exitCode()) << QString::fromUtf8(output);
        return output;
    }

    static void verifyClean(const QByteArray &output)
    {
        // The user name contains a space, so its "%20" and "+" forms are listed as well. The plain
        // ASCII start of the password is unchanged by percent encoding.
        const QList<QByteArray> secrets = {
            "s3nha", QUrl::toPercentEncoding(u"s3nha&é"_s), "maria silva", "maria%20silva", "maria+silva",
        };
        for (const QByteArray &secret : secrets)
            QVERIFY2(!output.contains(secret), qPrintable(u"printed: "_s + QString::fromUtf8(secret)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void failingLiveChannel()
    {
        // Both the ".ts" address and its ".m3u8" retry fail.
        QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/live/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 503}, {u"times"_s, 2}}));
        const QByteArray output = runPlayer({u"--open"_s, u"live"_s, u"--channel"_s, u"1004"_s});
        // Without this check, a run that printed nothing would pass the scan.
        QVERIFY2(output.contains("[player] erro: "), output.constData());
        verifyClean(output);
    }

    void missingMovie()
    {
        // No fault is added here, unlike in the live test.
        const QByteArray output = runPlayer({u"--open"_s, u"movie"_s, u"--movie"_s, u"1"_s});
        QVERIFY2(output.contains("[player] erro: "), output.constData());
        verifyClean(output);
    }
};

QTEST_GUILESS_MAIN(TestNoSecretsInOutput)
#include "tst_no_secrets_in_output_demo.moc"
