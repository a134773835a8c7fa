// pelmox-demo-server: the service backend ("/api") and an Xtream-Codes-style provider server in one
// process, on the loopback interface only. See README.md beside this file.

#include "Accounts.h"
#include "DemoServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Tries the given folder, the environment variable, the folder relative to the program and the
// path set at build time, in that order; the first that holds live.m3u8 wins. The other media
// files are not looked for.
QString findMediaDirectory(const QString &given)
{
    QStringList candidates;
    if (!given.isEmpty())
        candidates << given;
    const QString fromEnv = qEnvironmentVariable("PELMOX_DEMO_MEDIA");
    if (!fromEnv.isEmpty())
        candidates << fromEnv;
    // Needs the application object, so this function may only be called after main() has created
    // it.
    const QString appDir = QCoreApplication::applicationDirPath();
    candidates << appDir + u"/../share/pelmox/demo-media"_s;
#ifdef PELMOX_DEMO_MEDIA_DIR
    candidates << QStringLiteral(PELMOX_DEMO_MEDIA_DIR);
#endif
    for (const QString &dir : std::as_const(candidates)) {
        if (QFileInfo::exists(dir + u"/live.m3u8"_s))
            return QDir(dir).absolutePath();
    }
    // With no match the first candidate is returned as it stands, so a folder named on the command
    // line is kept even without a playlist. The list cannot be empty, as the program's own folder
    // is always added.
    return candidates.value(0);
}

// Serves both catalogs: an empty prefix reads --channels, "big-" reads --big-channels. An option
// that was not given leaves the size already in `sizes`, so the defaults live there and the help
// text merely repeats them.
bool readSizes(const QCommandLineParser &parser, const QString &prefix, DemoCatalog::Sizes *sizes, QString *error)
{
    const struct { const char16_t *name; int *target; int max; } fields[] = {
        {u"channels", &sizes->channels, 1000000},
        {u"movies", &sizes->movies, 2000000},
        {u"series", &sizes->series, 400000},
    };
    for (const auto &f : fields) {
        const QString option = prefix + QString::fromUtf16(f.name);
        if (!parser.isSet(option))
            continue;
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        // Text, an empty value and numbers too large for int all fail the conversion. The limit
        // itself is allowed: 1000000 channels pass, 1000001 do not. Zero is valid too.
        if (!ok || value < 0 || value > f.max) {
            *error = u"--"_s + option + u" must be a whole number from 0 to "_s + QString::number(f.max);
            return false;
        }
        *f.target = value;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Pictures are drawn with QPainter, which needs a GUI application for fonts but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both variables must be set before the application object exists, because Qt chooses its
    // platform plugin while constructing it.
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"pelmox-demo-server"_s);

    // Built before the command line is processed, since --help prints the description and exits
    // from there.
    QString accountsHelp;
    for (const Demo::Account &a : Demo::accounts())
        accountsHelp += u"  "_s + a.username + u" / "_s + a.password + u": "_s + a.note + u'\n';

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Demo service backend (/api) and provider server (/player_api.php, streams, pictures) on 127.0.0.1 "
        "and 127.0.0.2.\nAccounts:\n"_s + accountsHelp);
    parser.addHelpOption();
    parser.addOptions({
        {u"port"_s, u"Port to listen on; 0 picks a free one. The port is printed as \"PORT <n>\"."_s, u"n"_s, u"0"_s},
        {u"channels"_s, u"Live channels in the demo catalog (default 300)."_s, u"n"_s},
        {u"movies"_s, u"Movies in the demo catalog (default 2000)."_s, u"n"_s},
        {u"series"_s, u"Series in the demo catalog (default 400)."_s, u"n"_s},
        {u"big-channels"_s, u"Live channels of the account \"grande\" (default 50000)."_s, u"n"_s},
        {u"big-movies"_s, u"Movies of the account \"grande\" (default 250000)."_s, u"n"_s},
        {u"big-series"_s, u"Series of the account \"grande\" (default 20000)."_s, u"n"_s},
        {u"big-channels-one-category"_s, u"Every live channel of \"grande\" in its first category."_s},
        {u"seed"_s, u"Seed of the generated catalogs (default 1)."_s, u"n"_s, u"1"_s},
        {u"media"_s, u"Folder with the demo media (filme.mkv, filme.mp4, live.m3u8 and its segments)."_s, u"dir"_s},
        {u"fault"_s, u"A fault rule as JSON, e.g. {\"path\":\"/player_api.php\",\"action\":\"get_vod_streams\","
                     "\"fault\":\"status\",\"status\":503}. Repeatable."_s, u"json"_s},
        {u"speed-rate"_s, u"Rate of the speed-test downloads in Mbit/s, shared by all of them (default 0: no limit)."_s,
         u"mbps"_s, u"0"_s},
        {u"verbose"_s, u"Print every request (passwords hidden) on stderr."_s},
    });
    // Exits by itself on --help or an unknown option, so the code below sees only options that
    // were declared above.
    parser.process(app);

    Demo::ServerSettings settings;
    QString error;
    // The second call is skipped when the first fails, so `error` names the first bad option. Exit
    // code 2 stands for a bad command line, 1 for a server that could not start.
    if (!readSizes(parser, QString(), &settings.sizes, &error) || !readSizes(parser, u"big-"_s, &settings.bigSizes, &error)) {
        std::fprintf(stderr, "pelmox-demo-server: %s\n", qPrintable(error));
        return 2;
    }
    settings.bigSizes.channelsInOneCategory = parser.isSet(u"big-channels-one-category"_s);
    bool ok = false;
    settings.seed = parser.value(u"seed"_s).toULongLong(&ok);
    const int port = parser.value(u"port"_s).toInt(&ok);
    // The upper bound also makes the later cast to quint16 lossless.
    if (!ok || port < 0 || port > 65535) {
        std::fprintf(stderr, "pelmox-demo-server: --port must be 0..65535\n");
        return 2;
    }
    settings.mediaDirectory = findMediaDirectory(parser.value(u"media"_s));
    settings.verbose = parser.isSet(u"verbose"_s);
    settings.speedRateMbps = parser.value(u"speed-rate"_s).toDouble(&ok);
    // The same range that the speed-test control endpoint accepts for its rate.
    if (!ok || settings.speedRateMbps < 0 || settings.speedRateMbps > 100000) {
        std::fprintf(stderr, "pelmox-demo-server: --speed-rate must be a number of Mbit/s from 0 to 100000\n");
        return 2;
    }

    Demo::DemoServer server(settings);
    // Rules go in before the server starts, so even the first request meets them.
    for (const QString &rule : parser.values(u"fault"_s)) {
        const QJsonDocument doc = QJsonDocument::fromJson(rule.toUtf8());
        // Something like `--fault 5` parses to no object and never reaches addFault(), which
        // leaves `error` empty; the message then falls back to its own text.
        if (!doc.isObject() || !server.addFault(doc.object(), &error)) {
            std::fprintf(stderr, "pelmox-demo-server: bad --fault %s: %s\n", qPrintable(rule),
                         qPrintable(error.isEmpty() ? u"not a JSON object"_s : error));
            return 2;
        }
    }
    if (!server.start(quint16(port), &error)) {
        std::fprintf(stderr, "pelmox-demo-server: %s\n", qPrintable(error));
        return 1;
    }
    // Asks the server for its port, because with --port 0 the number is known only after start().
    // The line goes to stdout for a calling program to read, while messages for people go to
    // stderr.
    std::printf("PORT %u\n", unsigned(server.port()));
    // A piped stdout is normally buffered in full, and exec() does not return while the server
    // runs. Without the flush a program waiting for the port would not see it.
    std::fflush(stdout);
    std::fprintf(stderr, "pelmox-demo-server: backend http://127.0.0.1:%u/api, provider http://127.0.0.1:%u "
                         "(also 127.0.0.2); sign in with demo / demo\n",
                 unsigned(server.port()), unsigned(server.port()));
    return app.exec();
}
