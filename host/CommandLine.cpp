#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Options QGuiApplication, its X11 platform and Qt Quick Controls read from the command line. They are
// known here only to be let through: the application takes them from the arguments itself.
constexpr const char *qtValueOptions[] = {"platform",  "platformpluginpath", "platformtheme", "plugin",
                                          "qwindowgeometry", "qwindowicon",   "qwindowtitle", "session",
                                          "display",   "geometry",  "name",   "style",    "stylesheet",
                                          "dialogs",   "fontengine", "qmljsdebugger"};
constexpr const char *qtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> CommandLine::handle(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Pelmox: IPTV subscriptions (live TV, movies and series) on the desktop.\n"
        "Qt's own options (-platform, -style, -reverse, …) are accepted as well."_s);
    // Qt writes its options with one dash (-platform xcb); --help and --version keep their two.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const char *name : qtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), u"Read by Qt."_s, u"value"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : qtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name), u"Read by Qt."_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    if (!parser.parse(arguments)) {
        print(stderr, u"pelmox: %1\nTry 'pelmox --help' for the options.\n"_s.arg(parser.errorText()));
        return 2;
    }
    if (parser.isSet(version)) {
        print(stdout, u"Pelmox %1\n"_s.arg(QStringLiteral(PELMOX_VERSION)));
        return 0;
    }
    if (parser.isSet(help) || parser.isSet(u"help-all"_s)) {
        // With no application object yet, Qt names the program in the usage line by a placeholder.
        print(stdout, parser.helpText().replace(u"<executable_name>"_s, u"pelmox"_s));
        return 0;
    }
    return std::nullopt;
}
