/*
 * Builds one account's client and the services that share it, as children of the scope, so that
 * deleting the scope deletes them too.
 */
#include "account/AppScope.h"

#include "catalog/CatalogStore.h"
#include "catalog/PlayerApiClient.h"
#include "epg/AccountGuide.h"
#include "text/TitleDetails.h"

// Members initialise in declaration order, so m_client and m_store exist before the guide takes
// them.
AppScope::AppScope(ServerCredentials credentials, QObject *parent)
    : QObject(parent)
    , m_credentials(std::move(credentials))
    , m_client(new PlayerApiClient(m_credentials, this))
    , m_store(new CatalogStore(m_client, m_credentials.username(), this))
    , m_details(new TitleDetailsService(m_client, m_credentials.username(), this))
    , m_guide(new AccountGuide(m_client, m_store, m_credentials.username(), this))
{
}

AppScope::~AppScope() = default;
