#pragma once

#include "account/AppScope.h"
#include "account/ServerAddressModel.h"
#include "base/ServerCredentials.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The "DNS do servidor" panel: the account's addresses (`addresses`) and the switch to another one.
/// A switch saves the new address and then hands it to the scope, which asks the root to put it in
/// force; it completes even when the panel closes meanwhile. When the address cannot be saved the old
/// one stays in use and `error` says so.
class ServerPanelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(ServerAddressModel *addresses READ addresses CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY scopeChanged)
    Q_PROPERTY(bool changing READ changing NOTIFY changingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit ServerPanelController(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    ServerAddressModel *addresses() { return &m_addresses; }
    int currentIndex() const { return m_credentials.currentIndex(); }
    bool changing() const { return m_changing; }
    QString error() const { return m_error; }

    /// The current row closes the panel; another row saves the new address, closes the panel and
    /// asks the scope for the new credentials. Ignored while a switch runs.
    Q_INVOKABLE void choose(int index);

Q_SIGNALS:
    void scopeChanged();
    void changingChanged();
    void errorChanged();
    void closeRequested();

private:
    void setChanging(bool changing);
    void setError(const QString &error);

    QPointer<AppScope> m_scope;
    ServerCredentials m_credentials;
    ServerAddressModel m_addresses;
    bool m_changing = false;
    QString m_error;
};
