#pragma once

#include "account/SignIn.h"
#include "base/ServerCredentials.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The login screen's state and its sign-in: through the service backend, or straight against a
/// provider server the user names ("Usar servidor próprio"). Without a configured backend only the
/// latter exists, so the server field is open from the start and stays open.
class LoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString macText READ macText NOTIFY macTextChanged)
    Q_PROPERTY(bool showPassword MEMBER m_showPassword NOTIFY showPasswordChanged)
    Q_PROPERTY(bool ownServer READ ownServer WRITE setOwnServer NOTIFY ownServerChanged)
    /// A service backend is configured; false: every sign-in goes to the server the user types.
    Q_PROPERTY(bool hasBackend READ hasBackend NOTIFY hasBackendChanged)

public:
    explicit LoginController(QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    QString macText() const { return m_macText; }
    bool ownServer() const { return m_ownServer; }
    /// Ignored while no backend is configured: the user's own server is then the only way in.
    void setOwnServer(bool ownServer);
    bool hasBackend() const { return m_hasBackend; }

    /// Where the sign-ins go (default: the configured backend and the process-wide preferences).
    /// An options value with an empty backend URL stands for the configured one.
    void setSignInOptions(SignIn::Options options);

    /// The screen is built and the user-name field has the keyboard (a console mark for scripts).
    Q_INVOKABLE void markReady();
    /// Signs in with the trimmed inputs; `server` non-empty tests that provider server directly.
    /// Ignored while a sign-in runs.
    Q_INVOKABLE void submit(const QString &username, const QString &password, const QString &server = {});

Q_SIGNALS:
    void busyChanged();
    void errorChanged();
    void macTextChanged();
    void showPasswordChanged();
    void ownServerChanged();
    void hasBackendChanged();
    /// The sign-in succeeded and the credentials are saved; the screen stays busy until replaced.
    void signedIn(const ServerCredentials &credentials);

private:
    void setError(const QString &error);
    void setBusy(bool busy);

    SignIn::Options m_options;
    bool m_busy = false;
    QString m_error;
    QString m_macText;
    bool m_showPassword = false;
    bool m_hasBackend = false;
    bool m_ownServer = false;
};
