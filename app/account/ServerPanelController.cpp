/*
 * Lists a scope's server addresses and switches the account to a chosen one. setScope copies the
 * credentials and fills the address model. choose saves a changed copy and, once that is written,
 * asks the scope to put it in force; it leaves m_credentials itself untouched.
 */
#include "account/ServerPanelController.h"

#include "account/CredentialsStore.h"
#include "storage/PreferencesStore.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

ServerPanelController::ServerPanelController(QObject *parent)
    : QObject(parent)
{
}

void ServerPanelController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    // A null scope gives default credentials. The model is filled before scopeChanged goes out, so
    // listeners find the new rows.
    m_credentials = scope ? scope->credentials() : ServerCredentials();
    m_addresses.setCredentials(m_credentials);
    Q_EMIT scopeChanged();
}

void ServerPanelController::setChanging(bool changing)
{
    if (m_changing == changing)
        return;
    m_changing = changing;
    Q_EMIT changingChanged();
}

void ServerPanelController::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void ServerPanelController::choose(int index)
{
    const QList<ServerAddress> addresses = m_credentials.addresses();
    if (index < 0 || index >= addresses.size() || !m_scope)
        return;
    // Tested before m_changing, so picking the address in use asks to close the panel even while a
    // switch is running.
    if (index == currentIndex()) {
        Q_EMIT closeRequested();
        return;
    }
    if (m_changing)
        return;
    setChanging(true);
    setError(QString());
    // The scope, not the panel, carries the switch to its end: once the new address is saved it must
    // also be the one in use, even when the panel was closed while the save ran.
    [](QPointer<ServerPanelController> self, QPointer<AppScope> scope, ServerCredentials credentials,
       ServerAddress address) -> QCoro::Task<void> {
        const std::optional<ServerCredentials> changed =
            co_await CredentialsStore::saveWithAddress(credentials, address, PreferencesStore::instance());
        if (!changed) {
            if (self) {
                self->setChanging(false);
                self->setError(u"Não foi possível salvar"_s);
            }
            co_return;
        }
        // m_changing stays set after a success, so this panel starts no second switch.
        if (self)
            Q_EMIT self->closeRequested();
        if (scope)
            scope->requestCredentials(*changed);
    }(this, m_scope, m_credentials, addresses.at(index));
}
