#include "account/LoginController.h"

#include "account/DeviceIdentity.h"
#include "account/OwnServerSignIn.h"
#include "account/SignIn.h"
#include "core/AppRoot.h"
#include "storage/PreferencesStore.h"

#include <QCoroTask>
#include <QDebug>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

LoginController::LoginController(QObject *parent)
    : QObject(parent)
{
    // Known once the preferences are loaded; shown as soon as it is.
    QTimer::singleShot(0, this, [this] {
        m_macText = DeviceIdentity::deviceMac(PreferencesStore::instance());
        Q_EMIT macTextChanged();
    });
}

void LoginController::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    if (!error.isEmpty())
        qInfo().noquote() << u"[login] shown:"_s << error;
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
    qInfo().noquote() << u"[login] screen ready"_s;
}

void LoginController::submit(const QString &username, const QString &password, const QString &server)
{
    if (m_busy)
        return;
    const QString user = username.trimmed();
    const QString pass = password.trimmed();
    if (user.isEmpty() || pass.isEmpty()) {
        setError(u"Preencha usuário e senha."_s);
        return;
    }
    setBusy(true);
    setError(QString());

    [](QPointer<LoginController> self, QString user, QString pass, QString server) -> QCoro::Task<void> {
        std::optional<ServerCredentials> credentials;
        QString error;
        try {
            // Two co_awaits in one conditional expression are both evaluated by GCC 12: keep them apart.
            if (server.trimmed().isEmpty())
                credentials = co_await SignIn::signIn(user, pass);
            else
                credentials = co_await OwnServerSignIn::signIn(server, user, pass);
        } catch (const SignInError &failure) {
            error = failure.message();
        } catch (const std::exception &failure) {
            qWarning().noquote() << u"[login] sign-in failed:"_s << QString::fromUtf8(failure.what());
            error = u"Não foi possível conectar. Tente de novo."_s;
        }
        if (!self)
            co_return;
        if (credentials) {
            // The root replaces this screen; stay busy so nothing is submitted meanwhile.
            Q_EMIT self->signedIn(*credentials);
            AppRoot::instance().setCredentials(*credentials);
            co_return;
        }
        self->setBusy(false);
        self->setError(error);
    }(this, user, pass, server);
}
