/*
 * Runs the built program as a child process with a given list of arguments and checks its exit
 * status and what it writes to standard output and standard error. Each data row holds the
 * arguments, the status and one pattern per stream: 0 goes with an answered option, 2 with a usage
 * error, 1 with a start that fails for want of a display. The child gets a changed environment, so
 * the outcome doesn't depend on the desktop the tests run on.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

// The command line is answered before any window exists: the program runs here without a display, so
// a start that goes past the command line ends with the "could not start" message and status 1.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // pattern standard output must match
        QTest::addColumn<QString>("err"); // pattern standard error must match

        // The version is escaped because its dots would otherwise match any character.
        const QString version = u"^Pelmox %1\\n$"_s.arg(QRegularExpression::escape(QStringLiteral(PELMOX_VERSION)));
        QTest::addRow("--version") << QStringList{u"--version"_s} << 0 << version << u"^$"_s;
        QTest::addRow("-v") << QStringList{u"-v"_s} << 0 << version << u"^$"_s;
        QTest::addRow("--help") << QStringList{u"--help"_s} << 0 << u"Usage: .*--version"_s << u"^$"_s;
        QTest::addRow("-h") << QStringList{u"-h"_s} << 0 << u"Usage: .*--help"_s << u"^$"_s;
        // "offscreen" has to be taken as the value of -platform, and parsing has to go on to
        // --version after it.
        QTest::addRow("a Qt option with its value, then --version")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"--version"_s} << 0 << version << u"^$"_s;
        // Three ways to write a Qt option: value joined with "=", no value, and value as the next
        // argument.
        QTest::addRow("Qt options written with = and as flags")
            << QStringList{u"-style=Basic"_s, u"-reverse"_s, u"-qwindowtitle"_s, u"x"_s, u"--version"_s} << 0
            << version << u"^$"_s;
        QTest::addRow("an unknown option")
            << QStringList{u"--frobnicate"_s} << 2 << u"^$"_s
            << u"^pelmox: Unknown option 'frobnicate'\\.\\nTry 'pelmox --help' for the options\\.\\n$"_s;
        QTest::addRow("an unknown option after a known one")
            << QStringList{u"-reverse"_s, u"-x"_s} << 2 << u"^$"_s << u"Unknown option 'x'"_s;
        QTest::addRow("a Qt option without its value")
            << QStringList{u"-platform"_s} << 2 << u"^$"_s << u"Missing value after '-platform'"_s;
        QTest::addRow("no option: the program starts")
            << QStringList{} << 1 << u"^$"_s << u"could not start"_s;
        QTest::addRow("a plain argument: the program starts")
            << QStringList{u"first-arg"_s} << 1 << u"^$"_s << u"could not start"_s;
    }
    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With both display variables gone and the xcb platform forced, a real start can't open a
        // window and ends with status 1.
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        // Keeps the child away from the user's own data folder.
        environment.insert(u"XDG_DATA_HOME"_s, m_data.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(PELMOX_PROGRAM), arguments);
        // Also false when the program could not be launched at all.
        QVERIFY(program.waitForFinished(30000));
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == status, qPrintable(u"status %1; out: %2; err: %3"_s.arg(program.exitCode()).arg(stdOut, stdErr)));
        // The dot must match line breaks too, because the help text between "Usage:" and the
        // option spans several lines.
        QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption).match(stdOut).hasMatch(),
                 qPrintable(stdOut));
        QVERIFY2(QRegularExpression(err, QRegularExpression::DotMatchesEverythingOption).match(stdErr).hasMatch(),
                 qPrintable(stdErr));
    }

private:
    // One folder shared by the rows, deleted together with the test object.
    QTemporaryDir m_data;
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
