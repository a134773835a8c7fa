#pragma once

#include <QCoroTask>
#include <QStringList>

class QQuickView;

/// What the host hands the library: its (still hidden) window with the QML view, the command-line
/// arguments without the program name, and whether the app draws its own title bar.
struct HostContext
{
    QQuickView *view = nullptr;
    QStringList arguments;
    bool clientSideDecorations = false;
};

/// The library's entry point: the start-up sequence. Completes when the root is attached (true) or
/// when start-up failed (false; the window then never shows and the host exits with status 1).
QCoro::Task<bool> startApp(HostContext context);

/// Settings every process that shows our QML needs before its QGuiApplication exists.
void prepareProcessBeforeApplication();
/// Settings every such process needs right after its QGuiApplication exists.
void prepareProcessAfterApplication();
/// Starts the slow reads of the first screen (the login screen, or the preparation screen of a saved
/// account) on worker threads, while the host builds its window: its pictures and the saved account's
/// catalog caches.
void startPreparingFirstScreen();
/// Settings for the rest of the process once the first main screen has been shown (memory use of a
/// long session); once per process.
void settleProcessAfterStartup();
