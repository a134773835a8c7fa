#pragma once

#include "Accounts.h"
#include "DemoCatalog.h"
#include "Http.h"
#include "Images.h"
#include "Media.h"
#include "SpeedTest.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>

#include <deque>
#include <functional>
#include <memory>

namespace Demo {

struct ServerSettings
{
    DemoCatalog::Sizes sizes;                             ///< catalogs of every account but "grande"
    DemoCatalog::Sizes bigSizes{50000, 250000, 20000};    ///< catalogs of "grande"
    quint64 seed = 1;
    QString mediaDirectory;
    bool verbose = false;
    double speedRateMbps = 0; ///< rate of the speed-test downloads; 0 = no limit
};

/// Fault rule: which requests it hits and what it does to them.
struct FaultRule
{
    int id = 0;
    QString path;          ///< prefix of the decoded path ("" = every path)
    bool anyAction = true; ///< false: only requests whose "action" equals `action` ("" = no action)
    QString action;
    QString user;          ///< "" = every user
    Fault fault;
    int remaining = -1;    ///< answers left to spoil; -1 = no limit
    QJsonObject toJson() const;
    static bool fromJson(const QJsonObject &object, FaultRule *rule, QString *error);
};

/// Builds catalog answers in worker threads, once per (sizes, seed, section), and keeps them.
class CatalogCache : public QObject
{
    Q_OBJECT
public:
    CatalogCache(QByteArray imageOrigin, quint64 seed, QObject *parent = nullptr);
    void get(const DemoCatalog::Sizes &sizes, DemoCatalog::Section section, QObject *context,
             std::function<void(const QByteArray &)> done);

private:
    QByteArray m_origin;
    quint64 m_seed;
    QHash<QByteArray, QByteArray> m_ready;
    QHash<QByteArray, QList<std::function<void(const QByteArray &)>>> m_pending;
};

/// The demo service backend (under "/api") and provider server in one HTTP server, listening on
/// 127.0.0.1 and 127.0.0.2 with the same port, and nowhere else.
class DemoServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit DemoServer(ServerSettings settings, QObject *parent = nullptr);

    /// Listens on the port (0: any free port); false with a message when that fails.
    bool start(quint16 port, QString *error);
    quint16 port() const { return m_port; }
    bool addFault(const QJsonObject &rule, QString *error);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void dispatch(const ExchangePtr &exchange);
    Fault faultFor(const HttpRequest &request, QString *user);
    QString requestUser(const HttpRequest &request) const;
    void control(const ExchangePtr &exchange);
    void log(qint64 seq, const HttpRequest &request, const QString &user, int status, const Fault &fault);

    // Service backend
    void backend(const ExchangePtr &exchange);
    QByteArray credentialsJson(const Account &account, const QByteArray &host) const;
    void tmdbMeta(const ExchangePtr &exchange);
    void tmdbSimilar(const ExchangePtr &exchange);
    void streamingProvider(const ExchangePtr &exchange, const QString &id);
    QByteArray titleLine(const DemoCatalog::ItemInfo &item, int yearShift = 0) const;

    // Provider server
    void playerApi(const ExchangePtr &exchange);
    QByteArray accountStatus(const Account &account) const;
    QByteArray vodInfo(const Account &account, const QString &id) const;
    QByteArray seriesInfo(const Account &account, const QString &id) const;
    QByteArray shortEpg(const Account &account, const QString &id, int limit) const;
    void stream(const ExchangePtr &exchange);
    void hlsSegment(const ExchangePtr &exchange);
    void image(const ExchangePtr &exchange);
    const Account *authorise(const ExchangePtr &exchange, const QString &user, const QString &password);
    const DemoCatalog::Sizes &sizesFor(const Account &account) const;
    QByteArray imageUrl(const QByteArray &path) const;
    QByteArray liveToken(const QString &channelId) const;

    ServerSettings m_settings;
    DemoCatalog::Generator m_lookup; ///< items do not depend on catalog size: one generator finds them all
    MediaLibrary m_media;
    ImageService m_images;
    CatalogCache *m_catalogs = nullptr;
    SpeedTestService m_speedTest;
    quint16 m_port = 0;
    quint16 m_deadPort = 0;
    QTcpServer m_closer; ///< a "provider" that accepts connections and closes them at once
    QList<FaultRule> m_faults;
    int m_nextFaultId = 1;
    std::deque<QJsonObject> m_requestLog;
    qint64 m_requestSeq = 0;
};

} // namespace Demo
