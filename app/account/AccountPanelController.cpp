/*
 * Puts the client's held account info on display at once, then lets a coroutine started by
 * setScope replace it, or on failure only raise the failed flag and leave the info standing.
 */
#include "account/AccountPanelController.h"

#include "catalog/PlayerApiClient.h"
#include "account/AppScope.h"

#include <QCoroTask>

AccountPanelController::AccountPanelController(QObject *parent)
    : QObject(parent)
{
}

QString AccountPanelController::username() const
{
    return m_scope ? m_scope->username() : QString();
}

void AccountPanelController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
    if (!m_scope)
        return;
    PlayerApiClient *client = m_scope->client();
    m_info = client->heldAccountInfo();
    Q_EMIT changed();
    // The values come in as parameters because those are copied into the coroutine frame, while
    // captures would die with the temporary lambda. refresh is true when a held value was shown.
    [](QPointer<AccountPanelController> self, QPointer<PlayerApiClient> client, bool refresh) -> QCoro::Task<void> {
        try {
            AccountInfo info = co_await client->accountInfo(refresh);
            if (self) {
                self->m_info = std::move(info);
                self->m_failed = false;
                Q_EMIT self->changed();
            }
        } catch (...) {
            if (self) {
                self->m_failed = true;
                Q_EMIT self->changed();
            }
        }
    }(this, client, m_info.has_value());
}
