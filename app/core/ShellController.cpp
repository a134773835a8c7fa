#include "core/ShellController.h"

#include "base/Logging.h"
#include "catalog/CatalogStore.h"
#include "catalog/PlayerApiClient.h"
#include "core/AppEntry.h"
#include "core/AppRoot.h"
#include "library/FavouritesStore.h"
#include "settings/ParentalLock.h"
#include "storage/DetailsFile.h"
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
    // A new scope for the same screen (the server address changed) brings its own details memory:
    // the old one's pending save is queued first, so the new one's load reads it back.
    if (m_started && m_scope)
        m_scope->titleDetails()->detailsFile().flush();
    m_scope = scope;
    Q_EMIT scopeChanged();
    if (m_started && m_scope)
        m_scope->titleDetails()->loadDetailsFile();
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

void ShellController::adoptSettings(SettingsController *settings)
{
    if (!settings)
        return;
    connect(settings, &SettingsController::credentialsChosen, this, [this](const ServerCredentials &credentials) {
        AppRoot::instance().setCredentials(credentials);
        rebuildSections();
    });
}

void ShellController::refreshCatalogs(bool thenHome)
{
    if (m_refreshing || !m_scope)
        return;
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    setRefreshError({});

    [](QPointer<ShellController> self, QPointer<CatalogStore> store, bool thenHome) -> QCoro::Task<void> {
        int failed = 0;
        if (store) {
            // A forced load replaces a catalog and its cache file only once the new one has arrived,
            // so a provider that is down leaves every section with the catalog it had.
            auto loading = store->fetchAll(true);
            failed = co_await std::move(loading);
        }
        if (!self)
            co_return;
        Q_EMIT self->closePagesRequested();
        self->rebuildSections();
        self->m_refreshing = false;
        Q_EMIT self->refreshingChanged();
        if (failed > 0)
            self->setRefreshError(refreshFailedMessage.toString());
        Q_EMIT self->refreshFinished();
        if (thenHome)
            self->selectSection(Home);
    }(this, m_scope->store(), thenHome);
}

void ShellController::dismissRefreshError()
{
    setRefreshError({});
}

void ShellController::setRefreshError(const QString &message)
{
    if (m_refreshError == message)
        return;
    m_refreshError = message;
    Q_EMIT refreshErrorChanged();
}

void ShellController::startMainScreen()
{
    if (m_started || !m_scope)
        return;
    m_started = true;
    qCInfo(lcShell).noquote() << u"main screen for"_s << m_scope->username();
    AppRoot::instance().traceNextFrame(u"main screen frame at"_s);
    AppRoot::instance().afterNextFrame(this, [this](qint64) {
        m_mainScreenShown = true;
        Q_EMIT mainScreenShownChanged();
        settleProcessAfterStartup();
    });
    queryAccountQuietly(m_scope->client());
    m_scope->titleDetails()->loadDetailsFile();
    // Before any section draws a heart or a favourites row; the sections redraw on `changed`.
    FavouritesStore::instance().load();
}
