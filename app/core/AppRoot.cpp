/*
 * Holds the current account as an AppScope, along with the state of the window that shows it. A
 * restored account, a new sign-in, an address change and a sign-out all end in setCredentials,
 * which swaps the scope and tells the screens. Restoring runs as a coroutine that can be
 * abandoned; a counter tells a late answer from a current one. Frame tracking goes through
 * afterNextFrame, which listens on the render thread and hands its result to the context's thread.
 */
#include "core/AppRoot.h"

#include "account/CredentialsStore.h"
#include "base/Logging.h"
#include "catalog/CatalogStore.h"
#include "guide/GuideCache.h"
#include "playback/RedirectCache.h"
#include "storage/PreferencesStore.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QGuiApplication>

#include <atomic>
#include <memory>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

AppRoot &AppRoot::instance()
{
    static AppRoot root;
    return root;
}

AppRoot *AppRoot::create(QQmlEngine *, QJSEngine *)
{
    // The root is a static object, so the QML engine must not take ownership and delete it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void AppRoot::setCredentials(std::optional<ServerCredentials> credentials)
{
    // Read before m_scope changes, as username() and signedIn() answer from it; the comparison
    // further down needs the old values.
    const QString previousUser = username();
    const bool wasSignedIn = signedIn();
    AppScope *old = m_scope;
    // The caches keep accounts apart by their keys; what a gone account fetched is of no more use.
    const QString previousAccount = old ? old->credentials().accountKey() : QString();
    if (previousAccount != (credentials ? credentials->accountKey() : QString())) {
        RedirectCache::instance().clear();
        GuideCache::instance().clear();
    }
    m_scope = credentials ? new AppScope(std::move(*credentials), this) : nullptr;
    if (m_scope) {
        // The signal comes from the very scope that setCredentials then replaces, so that scope
        // has to outlive its own emission: hence deleteLater below.
        connect(m_scope, &AppScope::credentialsRequested, this,
                [this](const ServerCredentials &changed) { setCredentials(changed); });
    }
    if (wasSignedIn != signedIn() || previousUser != username()) {
        ++m_identity;
        Q_EMIT identityChanged();
    }
    Q_EMIT scopeChanged();
    // Screens may still hold the old scope during this event; let them let go first.
    if (old)
        old->deleteLater();
}

void AppRoot::restoreSavedAccount(ServerCredentials saved)
{
    if (saved.hasPasswordMember()) {
        setCredentials(std::move(saved));
        return;
    }
    const int attempt = ++m_restoreAttempt;
    m_restoring = true;
    Q_EMIT restoringChanged();
    // The lambda captures nothing: its arguments are copied into the coroutine's frame, while
    // captures would be gone with the temporary lambda at the first suspension.
    [](AppRoot *root, ServerCredentials saved, int attempt) -> QCoro::Task<void> {
        std::optional<ServerCredentials> complete =
            co_await CredentialsStore::completeFromSecretStore(std::move(saved), SecretStore::Wait::UntilAnswered);
        // An attempt started as 1 finds m_restoreAttempt at 2 once stopRestoring has run, and its
        // answer is dropped.
        if (attempt != root->m_restoreAttempt || !root->m_restoring)
            co_return;
        if (!complete)
            qCInfo(lcShell).noquote() << u"the saved account has no password in the secret store"_s;
        // Cleared before the scope changes but announced after, so handlers of either signal see
        // both values settled.
        root->m_restoring = false;
        root->setCredentials(std::move(complete));
        Q_EMIT root->restoringChanged();
    }(this, std::move(saved), attempt);
}

void AppRoot::stopRestoring()
{
    if (!m_restoring)
        return;
    ++m_restoreAttempt;
    m_restoring = false;
    qCInfo(lcShell).noquote() << u"stopped waiting for the secret store"_s;
    Q_EMIT restoringChanged();
}

void AppRoot::acceptSignIn(const QVariant &credentials)
{
    if (!credentials.canConvert<ServerCredentials>()) {
        qCWarning(lcShell).noquote() << u"sign-in handed over without credentials"_s;
        return;
    }
    // Ends a pending restore first, or its late answer would replace the account just signed in.
    stopRestoring();
    setCredentials(credentials.value<ServerCredentials>());
}

void AppRoot::switchFullScreen(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    qCInfo(lcShell).noquote() << (on ? u"full screen on"_s : u"full screen off"_s);
    if (m_window) {
        if (on) {
            // Has to be read before showFullScreen changes the visibility.
            m_restoreMaximized = m_window->visibility() == QWindow::Maximized;
            m_window->showFullScreen();
        } else if (m_restoreMaximized) {
            m_window->showMaximized();
        } else {
            m_window->showNormal();
        }
    }
    Q_EMIT fullScreenChanged();
}

void AppRoot::setWindow(QWindow *window)
{
    m_window = window;
    if (!window || m_firstFrameShown)
        return;
    afterNextFrame(this, [this](qint64) {
        // Two setWindow calls before the first frame leave two callbacks waiting; only the first
        // to run emits.
        if (m_firstFrameShown)
            return;
        m_firstFrameShown = true;
        Q_EMIT firstFrameShownChanged();
    });
}

void AppRoot::afterNextFrame(QObject *context, std::function<void(qint64)> shown)
{
    auto *window = qobject_cast<QQuickWindow *>(m_window.data());
    if (!window) {
        QMetaObject::invokeMethod(
            context, [shown = std::move(shown)] { shown(QDateTime::currentMSecsSinceEpoch()); },
            Qt::QueuedConnection);
        return;
    }
    // The frame being drawn now was synchronised before this call: the one that counts is the first
    // whose synchronisation starts after it. Both signals come from the render thread, in that order.
    auto synchronised = std::make_shared<std::atomic_bool>(false);
    connect(
        window, &QQuickWindow::beforeSynchronizing, context, [synchronised] { synchronised->store(true); },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    auto swapped = std::make_shared<QMetaObject::Connection>();
    *swapped = connect(
        window, &QQuickWindow::frameSwapped, context,
        [synchronised, swapped, context = QPointer<QObject>(context), shown = std::move(shown)] {
            // A frame already under way swaps with the flag still false and is passed over,
            // leaving the connection in place. The next one sets the flag when it synchronises,
            // and its swap gets through. Disconnecting succeeds only once, so `shown` is queued
            // only once.
            if (!synchronised->load() || !QObject::disconnect(*swapped))
                return;
            const qint64 at = QDateTime::currentMSecsSinceEpoch();
            QMetaObject::invokeMethod(context, [shown, at] { shown(at); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void AppRoot::traceNextFrame(const QString &label)
{
    if (!m_window || !qEnvironmentVariableIsSet("PELMOX_TRACE_STARTUP"))
        return;
    afterNextFrame(this, [label](qint64 shownAt) {
        // Processor time too: under a loaded machine it says more about our own cost than the clock.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // User and system time are summed: 1 s 300000 µs plus 0 s 900000 µs gives 1000 + 1200 =
        // 2200 ms.
        const qint64 cpuMs = (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
                             + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
        qCInfo(lcStartup).noquote() << label << shownAt << u"cpu_ms"_s << cpuMs;
        // Lets a profiler see exactly the start-up and nothing after it.
        if (qEnvironmentVariable("PELMOX_TRACE_EXIT_AT") == label)
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
}

void AppRoot::signOut()
{
    if (!m_scope)
        return;
    // The store and the credentials are reached through m_scope, so both steps come before
    // setCredentials clears it.
    m_scope->store()->clearAll();
    const ServerCredentials credentials = m_scope->credentials();
    CredentialsStore::remove(credentials, PreferencesStore::instance());
    qCInfo(lcShell).noquote() << u"signed out"_s;
    setCredentials(std::nullopt);
}
