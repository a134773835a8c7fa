#pragma once

#include "account/ServerCredentials.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

/// The root of everything the user sees: signed out (login) or signed in with an account.
/// Every change of account goes through setCredentials.
class AppRoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY credentialsChanged)
    Q_PROPERTY(QString username READ username NOTIFY credentialsChanged)

public:
    static AppRoot &instance();
    static AppRoot *create(QQmlEngine *, QJSEngine *);

    bool signedIn() const { return m_credentials.has_value(); }
    QString username() const { return m_credentials ? m_credentials->username() : QString(); }
    const std::optional<ServerCredentials> &credentials() const { return m_credentials; }

    void setCredentials(std::optional<ServerCredentials> credentials);

Q_SIGNALS:
    void credentialsChanged();

private:
    AppRoot() = default;
    std::optional<ServerCredentials> m_credentials;
};
