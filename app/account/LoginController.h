#pragma once

#include "base/ServerCredentials.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The login screen's state and its sign-in: through the service backend, or straight against a
/// provider server the user names ("Usar servidor próprio").
class LoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString macText READ macText NOTIFY macTextChanged)
    Q_PROPERTY(bool showPassword MEMBER m_showPassword NOTIFY showPasswordChanged)
    Q_PROPERTY(bool ownServer MEMBER m_ownServer NOTIFY ownServerChanged)

public:
    explicit LoginController(QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    QString macText() const { return m_macText; }

    /// Signs in with the trimmed inputs; `server` non-empty tests that provider server directly.
    /// Ignored while a sign-in runs.
    /// The screen is built and the user-name field has the keyboard (a console mark for scripts).
    Q_INVOKABLE void markReady();
    Q_INVOKABLE void submit(const QString &username, const QString &password, const QString &server = {});

Q_SIGNALS:
    void busyChanged();
    void errorChanged();
    void macTextChanged();
    void showPasswordChanged();
    void ownServerChanged();
    void signedIn(const ServerCredentials &credentials);

private:
    void setError(const QString &error);
    void setBusy(bool busy);

    bool m_busy = false;
    QString m_error;
    QString m_macText;
    bool m_showPassword = false;
    bool m_ownServer = false;
};
