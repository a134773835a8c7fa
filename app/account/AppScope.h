#pragma once

#include "base/ServerCredentials.h"
#include "epg/ProgrammeGuide.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class CatalogStore;
class TitleDetailsService;
class PlayerApiClient;

/// What every screen below the root gets while an account is signed in: its credentials and its
/// services. Replaced as a whole on every change of credentials, which screens ask for through
/// requestCredentials (the root listens).
class AppScope : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppRoot")
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(ProgrammeGuide *programmeGuide READ programmeGuide CONSTANT)

public:
    explicit AppScope(ServerCredentials credentials, QObject *parent = nullptr);
    ~AppScope() override;

    const ServerCredentials &credentials() const { return m_credentials; }
    QString username() const { return m_credentials.username(); }
    PlayerApiClient *client() const { return m_client; }
    CatalogStore *store() const { return m_store; }
    /// The account's title details (its details file is loaded when the main screen opens).
    TitleDetailsService *titleDetails() const { return m_details; }
    /// The account's whole programme guide (empty until the provider's guide has been read).
    ProgrammeGuide *programmeGuide() const { return m_guide; }

    /// Asks for `credentials` to be put in force (an address change): the root answers by replacing
    /// this scope.
    void requestCredentials(const ServerCredentials &credentials) { Q_EMIT credentialsRequested(credentials); }

Q_SIGNALS:
    void credentialsRequested(const ServerCredentials &credentials);

private:
    ServerCredentials m_credentials;
    PlayerApiClient *m_client = nullptr;
    CatalogStore *m_store = nullptr;
    TitleDetailsService *m_details = nullptr;
    ProgrammeGuide *m_guide = nullptr;
};
