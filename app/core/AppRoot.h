#pragma once

#include <functional>

#include "account/AppScope.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;


/// The root of everything the user sees: signed out (login) or signed in with an account, plus the
/// full-screen state. Every change of account goes through setCredentials.
class AppRoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY scopeChanged)
    Q_PROPERTY(QString username READ username NOTIFY scopeChanged)
    Q_PROPERTY(AppScope *scope READ scope NOTIFY scopeChanged)
    /// Grows whenever the signed-in user name changes (sign-in, sign-out, another account): the
    /// screens below the root are then built anew. An address change keeps it.
    Q_PROPERTY(int identity READ identity NOTIFY identityChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
    /// True at start-up while the saved account waits for its password from the secret store.
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
    /// True once the window has shown its first frame. Pictures that only decorate the first screen
    /// wait for it: on a software renderer the large ones made that frame half as long again.
    Q_PROPERTY(bool firstFrameShown READ firstFrameShown NOTIFY firstFrameShownChanged)

public:
    static AppRoot &instance();
    static AppRoot *create(QQmlEngine *, QJSEngine *);

    bool signedIn() const { return m_scope != nullptr; }
    QString username() const { return m_scope ? m_scope->username() : QString(); }
    AppScope *scope() const { return m_scope; }
    int identity() const { return m_identity; }
    bool fullScreen() const { return m_fullScreen; }
    bool restoring() const { return m_restoring; }
    bool firstFrameShown() const { return m_firstFrameShown; }

    /// Stores the credentials and makes fresh services for them (none: signed out).
    void setCredentials(std::optional<ServerCredentials> credentials);
    /// Start-up with a saved account. One that carries its password is used at once; otherwise the
    /// root is `restoring` until the secret store answers, however late (a keyring prompt may be
    /// waiting for the user), and then signs in or shows the login screen.
    void restoreSavedAccount(ServerCredentials saved);
    /// The user gave up waiting for the secret store: the login screen, and a late answer is ignored.
    Q_INVOKABLE void stopRestoring();
    /// The login screen's new account (the ServerCredentials of LoginController::signedIn, as QML
    /// hands it on). Anything else is ignored.
    Q_INVOKABLE void acceptSignIn(const QVariant &credentials);

    /// The window everything is shown in; firstFrameShown follows its first frame from now on.
    void setWindow(QWindow *window);
    /// Runs `shown` in `context`'s thread once the window has shown a frame whose synchronisation
    /// started after this call (so it shows what changed before it), with the moment it was shown in
    /// milliseconds since the epoch. Without a window, soon and with the current time.
    void afterNextFrame(QObject *context, std::function<void(qint64 shownAtMs)> shown);
    /// With PELMOX_TRACE_STARTUP set, prints "<label> <epoch ms>" when the window next shows a frame
    /// (the start-up benchmark reads it).
    void traceNextFrame(const QString &label);
    /// Enters or leaves full screen when `on` differs from the current state.
    Q_INVOKABLE void switchFullScreen(bool on);

    /// Signs out after the user confirmed: forgets the catalogs and their cache files, removes the
    /// saved credentials and the password; favourites, progress, settings and the details file stay.
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void scopeChanged();
    void identityChanged();
    void fullScreenChanged();
    void restoringChanged();
    void firstFrameShownChanged();

private:
    AppRoot() = default;

    QPointer<AppScope> m_scope;
    int m_identity = 0;
    bool m_fullScreen = false;
    bool m_restoring = false;
    bool m_firstFrameShown = false;
    int m_restoreAttempt = 0;
    bool m_restoreMaximized = true;
    QPointer<QWindow> m_window;
};
