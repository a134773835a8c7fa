/*
 * Lets a panel list the account's server addresses and switch between them. The scope supplies a
 * copy of the credentials, from which labels and current index are read. Choosing another row
 * saves that address in a coroutine, and the credentials it returns then go to the application
 * root.
 */
#include "account/ServerPanelModel.h"

#include "account/CredentialsStore.h"
#include "core/AppRoot.h"
#include "storage/PreferencesStore.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

ServerPanelModel::ServerPanelModel(QObject *parent)
    : QObject(parent)
{
}

void ServerPanelModel::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    m_credentials = scope ? scope->credentials() : ServerCredentials();
    Q_EMIT scopeChanged();
}

QStringList ServerPanelModel::labels() const
{
    QStringList labels;
    const qsizetype count = m_credentials.addresses().size();
    for (qsizetype i = 0; i < count; ++i)
        labels << ServerCredentials::labelOf(i);
    return labels;
}

void ServerPanelModel::choose(int index)
{
    // Checked against the list held now, so -1 or a row past the end does nothing.
    const QList<ServerAddress> addresses = m_credentials.addresses();
    if (index < 0 || index >= addresses.size())
        return;
    if (index == currentIndex()) {
        Q_EMIT closeRequested();
        return;
    }
    if (m_changing)
        return;
    m_changing = true;
    Q_EMIT changingChanged();
    // Captures nothing on purpose: parameters are copied into the coroutine frame, while captures
    // would die with the temporary lambda at the first suspension.
    [](QPointer<ServerPanelModel> self, ServerCredentials credentials, ServerAddress address) -> QCoro::Task<void> {
        ServerCredentials changed =
            co_await CredentialsStore::saveWithAddress(credentials, address, PreferencesStore::instance());
        if (!self)
            co_return;
        Q_EMIT self->closeRequested();
        AppRoot::instance().setCredentials(std::move(changed));
        Q_EMIT self->switched();
    }(this, m_credentials, addresses.at(index));
}
