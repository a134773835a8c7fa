// The window host: creates the application and its hidden window, then hands both to the app library,
// whose start-up sequence shapes the window, attaches the interface and shows it.

#include "CommandLine.h"
#include "TitleBarPolicy.h"

#include "core/AppEntry.h"
#include "base/AppPaths.h"

#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QQuickView>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr auto applicationId = "com.pelmox.pc";

// Qt reports "no display" and similar start-up failures as fatal messages and aborts; say it plainly
// and exit with status 1 instead.
void startupMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Pelmox: the user interface could not start (is a graphical display available?).\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    {
        QStringList arguments;
        arguments.reserve(argc);
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (const std::optional<int> status = CommandLine::handle(arguments))
            return *status;
    }

    QGuiApplication::setDesktopFileName(QString::fromLatin1(applicationId));
    QCoreApplication::setApplicationName(QString::fromLatin1(applicationId));
    QCoreApplication::setOrganizationName(u"Pelmox"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(PELMOX_VERSION));
    prepareProcessBeforeApplication();

    const QtMessageHandler previousHandler = qInstallMessageHandler(startupMessageHandler);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    prepareProcessAfterApplication();
    startPreparingFirstScreen();

    QStringList arguments = app.arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();

    const bool clientSide = TitleBarPolicy::useClientSideTitleBar(QGuiApplication::platformName(),
                                                                  TitleBarPolicy::x11WindowManagerName());

    // Size, position, background and title come from the library's start-up sequence (WindowShaper),
    // before the window is first shown: set here as well, they would only be overwritten unseen.
    QQuickView view;
    if (clientSide)
        view.setFlag(Qt::FramelessWindowHint);
    const QString iconFile = AppPaths::asset(u"icone.png"_s);
    // Read as PNG by name: left to guess, the image reader loads every image format plugin to ask it.
    QImageReader iconReader(iconFile, "png");
    iconReader.setAutoDetectImageFormat(false);
    const QImage iconImage = iconReader.read();
    const QIcon icon = iconImage.isNull() ? QIcon::fromTheme(QString::fromLatin1(applicationId))
                                          : QIcon(QPixmap::fromImage(iconImage));
    view.setIcon(icon);
    QGuiApplication::setWindowIcon(icon);

    QCoro::connect(startApp({&view, arguments, clientSide}), &app, [](bool started) {
        if (!started)
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
    return app.exec();
}
