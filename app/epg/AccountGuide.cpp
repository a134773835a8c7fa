/*
 * Answers every guide query with the values of an empty guide: no programmes, no channel listed
 * and a {0, 0} span. The constructor only keeps the client, store, user name and data directory.
 */
#include "epg/AccountGuide.h"

#include "catalog/CatalogStore.h"
#include "catalog/PlayerApiClient.h"

AccountGuide::AccountGuide(PlayerApiClient *client, CatalogStore *store, QString username, QObject *parent,
                           QString dataDir)
    : ProgrammeGuide(parent)
    , m_client(client)
    , m_store(store)
    , m_username(std::move(username))
    , m_dataDir(std::move(dataDir))
{
}

AccountGuide::~AccountGuide() = default;

QList<GuideProgramme> AccountGuide::programmes(const QString &, qint64, qint64) const
{
    return {};
}

bool AccountGuide::hasChannel(const QString &) const
{
    return false;
}

std::pair<qint64, qint64> AccountGuide::span() const
{
    return {0, 0};
}
