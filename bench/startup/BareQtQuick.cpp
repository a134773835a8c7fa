// The reference of the start-up benchmark: the least a Qt Quick program does before its first frame
// (one window with a rectangle and a text, loaded by QQmlApplicationEngine), drawn with OpenGL as
// Pelmox draws. Prints "first frame at <epoch ms> cpu_ms <processor ms>" like Pelmox's start-up trace.
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
Window {
    width: 1366; height: 800; visible: true; color: "#0B1522"
    Rectangle {
        anchors.centerIn: parent; width: 320; height: 90; radius: 12; color: "#1B2A40"
        Text { anchors.centerIn: parent; text: "Pelmox"; color: "white"; font.pixelSize: 32 }
    }
})");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const long long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL
                                    + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
            std::fprintf(stderr, "first frame at %lld cpu_ms %lld\n", QDateTime::currentMSecsSinceEpoch(), cpuMs);
            if (qEnvironmentVariable("PELMOX_TRACE_EXIT_AT") == QLatin1String("first frame at"))
                QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    return app.exec();
}
