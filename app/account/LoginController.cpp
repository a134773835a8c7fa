/*
 * Runs the login form: it checks the typed values, picks one of two sign-in coroutines and turns
 * the outcome into a signal or an error text. setSignInOptions decides whether a backend exists,
 * and that answer governs both the ownServer flag and whether submit accepts an empty server. The
 * busy flag guards the exchange: submit sets it, a failure clears it and a success leaves it set.
 */
#include "account/LoginController.h"

#include "account/DeviceIdentity.h"
#include "account/OwnServerSignIn.h"
#include "base/Config.h"
#include "base/Logging.h"
#include "storage/PreferencesStore.h"

#include <QCoroTask>
#include <QDebug>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

LoginController::LoginController(QObject *parent)
    : QObject(parent)
{
    setSignInOptions(SignIn::Options{});
    // Known once the preferences are loaded; shown as soon as it is.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, not in the constructor, so options set right after
        // construction still decide which store and machine id file are read.
        PreferencesStore &store = m_options.store ? *m_options.store : PreferencesStore::instance();
        m_macText = DeviceIdentity::deviceMac(store, m_options.machineIdPath);
        Q_EMIT macTextChanged();
    });
}

void LoginController::setSignInOptions(SignIn::Options options)
{
    m_options = std::move(options);
    const bool hasBackend = !m_options.backendUrl.isEmpty() || Config::instance().hasBackend();
    if (hasBackend != m_hasBackend) {
        m_hasBackend = hasBackend;
        Q_EMIT hasBackendChanged();
    }
    // The screen opens on the way that can work: the backend when there is one, else the own server.
    if (m_ownServer == m_hasBackend) {
        // The two flags must end up opposite here. Both start false, so without a backend
        // ownServer turns true. With a backend, a new call also undoes the user's earlier choice
        // of the own server, since both flags are then true.
        m_ownServer = !m_hasBackend;
        Q_EMIT ownServerChanged();
    }
}

void LoginController::setOwnServer(bool ownServer)
{
    if (ownServer == m_ownServer || (!ownServer && !m_hasBackend))
        return;
    m_ownServer = ownServer;
    Q_EMIT ownServerChanged();
}

void LoginController::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    if (!error.isEmpty())
        qCInfo(lcLogin).noquote() << u"shown:"_s << error;
    Q_EMIT errorChanged();
}

void LoginController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LoginController::markReady()
{
    qCInfo(lcLogin).noquote() << u"screen ready"_s << (m_hasBackend ? u"(backend)"_s : u"(own server only)"_s);
}

void LoginController::submit(const QString &username, const QString &password, const QString &server)
{
    if (m_busy)
        return;
    const QString user = username.trimmed();
    const QString pass = password.trimmed();
    const QString ownServer = server.trimmed();
    if (user.isEmpty() || pass.isEmpty()) {
        setError(u"Preencha usuário e senha."_s);
        return;
    }
    if (ownServer.isEmpty() && !m_hasBackend) {
        setError(u"Preencha o servidor."_s);
        return;
    }
    setBusy(true);
    // Clearing first makes a repeated message count as a change, so setError emits again when the
    // same failure recurs.
    setError(QString());

    // The inputs and a copy of the options live in the coroutine frame, and the QPointer tells
    // after the wait whether the controller still exists.
    [](QPointer<LoginController> self, QString user, QString pass, QString server,
       SignIn::Options options) -> QCoro::Task<void> {
        std::optional<ServerCredentials> credentials;
        QString error;
        try {
            // Two co_awaits in one conditional expression are both evaluated by GCC 12: keep them apart.
            if (server.isEmpty())
                credentials = co_await SignIn::signIn(user, pass, options);
            else
                credentials = co_await OwnServerSignIn::signIn(server, user, pass, options);
        } catch (const SignInError &failure) {
            error = failure.message();
        } catch (const std::exception &failure) {
            qCWarning(lcLogin).noquote() << u"sign-in failed:"_s << QString::fromUtf8(failure.what());
            error = u"Não foi possível conectar. Tente de novo."_s;
        }
        if (!self)
            co_return;
        if (credentials) {
            // Whoever shows this screen replaces it; stay busy so nothing is submitted meanwhile.
            Q_EMIT self->signedIn(*credentials);
            co_return;
        }
        self->setBusy(false);
        self->setError(error);
    }(this, user, pass, ownServer, m_options);
}
