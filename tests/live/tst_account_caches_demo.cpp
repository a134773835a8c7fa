#include "catalog/PlayerApiClient.h"
#include "guide/GuideCache.h"
#include "playback/RedirectCache.h"
#include "playback/StreamAddress.h"

#include "DemoCatalog.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;

// The redirect and guide caches live for the whole process while accounts come and go: what one
// account fetched must never be handed to another account, nor to the same user on another server.
class TestAccountCaches : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;

    static QString channelId(int index)
    {
        return QString::number(DemoCatalog::Generator::idFor(DemoCatalog::Kind::Live, index));
    }

    ServerCredentials account(const QString &user, const QString &host) const
    {
        nlohmann::ordered_json object = DemoControl::credentials(m_server.port(), user).object();
        object["server_url"] = host.toStdString();
        return ServerCredentials(object);
    }

    int guideRequestsOf(const QString &user) const
    {
        const QJsonArray log = QJsonDocument::fromJson(
                                   DemoControl::call(m_server.providerUrl() + u"/_control/requests"_s, "GET"))
                                   .array();
        int count = 0;
        for (const QJsonValue &value : log) {
            const QJsonObject entry = value.toObject();
            if (entry.value(u"action"_s).toString() == u"get_short_epg"
                && entry.value(u"user"_s).toString() == user)
                ++count;
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }
    void init()
    {
        DemoControl::reset(m_server.providerUrl());
        RedirectCache::instance().clear();
        GuideCache::instance().clear();
    }

    void otherAccounts_data()
    {
        QTest::addColumn<QString>("secondUser");
        QTest::addColumn<QString>("secondHost");
        QTest::addRow("another user, same server") << u"teste"_s << u"127.0.0.1"_s;
        QTest::addRow("same user, reserve address") << u"demo"_s << u"127.0.0.2"_s;
    }

    void otherAccounts()
    {
        QFETCH(QString, secondUser);
        QFETCH(QString, secondHost);
        const ServerCredentials first = account(u"demo"_s, u"127.0.0.1"_s);
        const ServerCredentials second = account(secondUser, secondHost);
        const CatalogItem channel(CatalogKind::canais, channelId(0), u"Canal"_s);

        QCoro::waitFor(resolveLiveRedirect(channel.id(), first));
        const PickedLiveUrl firstPick = pickLiveUrl(channel, first);
        QVERIFY(firstPick.usedResolvedUrl);

        // The second account gets its own address, not the first one's redirect target and token.
        const PickedLiveUrl secondPick = pickLiveUrl(channel, second);
        QVERIFY(!secondPick.usedResolvedUrl);
        QCOMPARE(secondPick.url, streamUrl(channel, second));
        QCoro::waitFor(resolveLiveRedirect(channel.id(), second));
        QCOMPARE(DemoControl::requestCount(m_server.providerUrl(), u"/live/"_s), 2);
        QVERIFY(pickLiveUrl(channel, second).url.startsWith(u"http://" + secondHost));

        PlayerApiClient firstClient(first);
        PlayerApiClient secondClient(second);
        QCOMPARE(QCoro::waitFor(fetchShortGuide(&firstClient, channel.id())).size(), 4);
        QCOMPARE(QCoro::waitFor(fetchShortGuide(&secondClient, channel.id())).size(), 4);
        QCOMPARE(DemoControl::requestCount(m_server.providerUrl(), u"/player_api.php"_s, u"get_short_epg"_s), 2);
        QCOMPARE(guideRequestsOf(secondUser), secondUser == u"demo" ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestAccountCaches)
#include "tst_account_caches_demo.moc"
