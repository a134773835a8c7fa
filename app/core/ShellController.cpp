#include "core/ShellController.h"

#include "catalog/CatalogStore.h"
#include "catalog/PlayerApiClient.h"
#include "core/AppRoot.h"
#include "settings/ParentalLock.h"
#include "text/TitleDetails.h"

#include <QCoroTask>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<void> queryAccountQuietly(QPointer<PlayerApiClient> client)
{
    if (!client)
        co_return;
    try {
        co_await client->accountInfo();
    } catch (...) {
        // The account panel asks again and shows the failure itself.
    }
}

} // namespace

ShellController::ShellController(QObject *parent)
    : QObject(parent)
{
}

void ShellController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

void ShellController::selectSection(int index)
{
    if (index < Home || index > Settings)
        return;
    if (ParentalLock::instance().isUnlocked())
        ParentalLock::instance().relock();
    Q_EMIT closePagesRequested();
    if (m_section != index) {
        m_section = index;
        Q_EMIT currentSectionChanged();
    }
    ++m_changes;
    Q_EMIT changeCounterChanged();
    if (index == Home)
        Q_EMIT homeProgressReloadRequested();
}

void ShellController::rebuildSections()
{
    ++m_generation;
    ++m_homeKey;
    ++m_changes;
    Q_EMIT contentsGenerationChanged();
    Q_EMIT homeKeyChanged();
    Q_EMIT changeCounterChanged();
}

void ShellController::refreshCatalogs()
{
    if (m_refreshing || !m_scope)
        return;
    m_refreshing = true;
    Q_EMIT refreshingChanged();

    [](QPointer<ShellController> self, QPointer<CatalogStore> store) -> QCoro::Task<void> {
        if (store) {
            store->clearAll();
            // Failures are left to the sections, which show their own load error and retry.
            auto loading = store->fetchAll(true);
            co_await std::move(loading);
        }
        if (!self)
            co_return;
        Q_EMIT self->closePagesRequested();
        self->rebuildSections();
        self->m_refreshing = false;
        Q_EMIT self->refreshingChanged();
        Q_EMIT self->refreshFinished();
    }(this, m_scope->store());
}

void ShellController::startMainScreen()
{
    if (m_started || !m_scope)
        return;
    m_started = true;
    qInfo().noquote() << u"[shell] main screen for"_s << m_scope->username();
    queryAccountQuietly(m_scope->client());
    m_scope->titleDetails()->loadDetailsFile();
}
