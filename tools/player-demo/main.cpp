// TEMPORARY tool: the full-screen player on the demo server's media, until the application shell and
// the browsing screens can open it.
//
//   pelmox-player-demo [--open movie|episode|live] [--start <seconds>] [--movie <id>] [--series <id>]
//                      [--channel <id>] [--provider <url>] [--user <name>] [--password <text>]
//                      [--exit-on-error]
//
// Without --provider it starts the pelmox-demo-server next to it on a free port and stops it at exit.

#include "PlayerDemoLauncher.h"

#include "core/AppEntry.h"
#include "core/AppRoot.h"
#include "playback/MpvLibrary.h"
#include "player/PlayerScreenController.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Starts the server binary that lies beside this one and returns its base address, or an empty
// string when it cannot start or reports no port. The caller owns the process and has to stop it,
// also after a failure to get the port.
QString startDemoServer(QProcess &server)
{
    server.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(u"pelmox-demo-server"_s));
    // Port 0 lets the server choose a free port, so the real number has to be read from its
    // output.
    server.setArguments({u"--port"_s, u"0"_s});
    // Only standard output is captured, for the PORT line; the server's error output goes straight
    // to this tool's own.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start();
    if (!server.waitForStarted(10'000))
        return {};
    // The 15 seconds apply to each wait for new output, not to the whole startup. The wait also
    // ends when the process exits.
    while (server.waitForReadyRead(15'000)) {
        while (server.canReadLine()) {
            const QByteArray line = server.readLine().trimmed();
            if (line.startsWith("PORT "))
                return u"http://127.0.0.1:"_s + QString::fromLatin1(line.mid(5));
        }
    }
    return {};
}

} // namespace

// Sets things up in dependency order: mpv, server address, account, launcher, then the QML that
// uses them. Returns 1 when a setup step fails, 3 when an error panel ends the run under
// --exit-on-error, and otherwise the event loop's own status.
int main(int argc, char **argv)
{
    prepareProcessBeforeApplication();
    QGuiApplication app(argc, argv);
    prepareProcessAfterApplication();
    app.setApplicationName(u"pelmox-player-demo"_s);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption openOption(u"open"_s, u"Open at once: movie, episode or live."_s, u"kind"_s);
    const QCommandLineOption startOption(u"start"_s, u"Start position in seconds."_s, u"seconds"_s, u"0"_s);
    const QCommandLineOption movieOption(u"movie"_s, u"Movie id."_s, u"id"_s, u"100001"_s);
    const QCommandLineOption seriesOption(u"series"_s, u"Series id."_s, u"id"_s, u"700001"_s);
    const QCommandLineOption channelOption(u"channel"_s, u"Channel id."_s, u"id"_s, u"1001"_s);
    const QCommandLineOption providerOption(u"provider"_s, u"Provider server address."_s, u"url"_s);
    const QCommandLineOption userOption(u"user"_s, u"User name."_s, u"name"_s, u"demo"_s);
    const QCommandLineOption passwordOption(u"password"_s, u"Password."_s, u"text"_s, u"demo"_s);
    const QCommandLineOption exitOnErrorOption(u"exit-on-error"_s, u"Quit (status 3) when the error panel shows."_s);
    parser.addOptions({openOption, startOption, movieOption, seriesOption, channelOption, providerOption,
                       userOption, passwordOption, exitOnErrorOption});
    parser.process(app);

    if (!MpvLibrary::load())
        return 1;

    // Declared at this level so that the server outlives the event loop; a QProcess ends its child
    // when it is destroyed. It stays unstarted when --provider is given.
    QProcess server;
    QString provider = parser.value(providerOption);
    if (provider.isEmpty()) {
        provider = startDemoServer(server);
        if (provider.isEmpty()) {
            qCritical("pelmox-player-demo: the demo server did not start");
            return 1;
        }
    }

    nlohmann::ordered_json account = {
        {"username", parser.value(userOption).toStdString()},
        {"password", parser.value(passwordOption).toStdString()},
        {"server_url", provider.toStdString()},
    };
    // Must come before anything can call the launcher, whose open methods return silently without
    // a scope and read the server address from its credentials.
    AppRoot::instance().setCredentials(ServerCredentials(account));

    PlayerDemoLauncher::Options options;
    options.movieId = parser.value(movieOption);
    options.seriesId = parser.value(seriesOption);
    options.channelId = parser.value(channelOption);
    // Text that is not a number becomes 0, the beginning.
    options.startSeconds = parser.value(startOption).toInt();
    auto *launcher = new PlayerDemoLauncher(options, &app);
    // The QML engine can resolve the PelmoxDemo import only if the instance is registered before
    // the source is loaded. The launcher belongs to app, which outlives the view declared below.
    qmlRegisterSingletonInstance("PelmoxDemo", 1, 0, "Launcher", launcher);

    QQuickView view;
    AppRoot::instance().setWindow(&view);
    view.engine()->addImportPath(u"qrc:/"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(QColor(0x0B, 0x15, 0x22));
    view.setTitle(u"Pelmox — player"_s);
    view.resize(1366, 800);
    view.setSource(QUrl(u"qrc:/player-demo/PlayerDemo.qml"_s));
    // Sources under qrc load synchronously, so the status is already final here and QML errors can
    // be printed before leaving.
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &error : view.errors())
            qCritical().noquote() << error.toString();
        return 1;
    }
    view.show();

    if (parser.isSet(exitOnErrorOption)) {
        // Watch every player page that opens; leave once one shows its error panel.
        QObject::connect(launcher, &PlayerDemoLauncher::requestReady, &app, [&view] {
            // The zero timer lets the other requestReady handlers finish first, so that a player
            // page they create is already in the tree when it is searched.
            QTimer::singleShot(0, &view, [&view] {
                for (auto *model : view.rootObject()->findChildren<PlayerScreenController *>()) {
                    // The model is also the connection's context, so the connection goes away with
                    // its page. The signal alone is not enough to quit, since it may also report
                    // that an error was cleared.
                    QObject::connect(model, &PlayerScreenController::errorChanged, model, [model] {
                        if (model->hasError())
                            QCoreApplication::exit(3);
                    });
                }
            });
        });
    }
    if (parser.isSet(openOption)) {
        const QString kind = parser.value(openOption);
        // Runs once the event loop is going, by which time the QML is loaded and the error watch
        // above is connected.
        QTimer::singleShot(0, launcher, [launcher, kind] { launcher->open(kind); });
    }

    const int status = app.exec();
    // Skipped when the server was never started or has already ended. Otherwise it gets up to 3
    // seconds to close by itself before the QProcess destructor kills it.
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        server.waitForFinished(3000);
    }
    return status;
}
