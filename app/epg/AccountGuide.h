#pragma once

#include "epg/ProgrammeGuide.h"

#include <QPointer>
#include <QString>

class CatalogStore;
class PlayerApiClient;

/// The programme guide of the signed-in account: the provider's XMLTV guide, read in the background
/// after the live catalog into a cache file on disk, from which only the channels and hours asked for
/// are read. Starts empty.
class AccountGuide : public ProgrammeGuide
{
    Q_OBJECT

public:
    /// `dataDir` empty: the application data directory.
    AccountGuide(PlayerApiClient *client, CatalogStore *store, QString username, QObject *parent = nullptr,
                 QString dataDir = {});
    ~AccountGuide() override;

    QList<GuideProgramme> programmes(const QString &streamId, qint64 from, qint64 to) const override;
    bool hasChannel(const QString &streamId) const override;
    std::pair<qint64, qint64> span() const override;

private:
    QPointer<PlayerApiClient> m_client;
    QPointer<CatalogStore> m_store;
    QString m_username;
    QString m_dataDir;
};
