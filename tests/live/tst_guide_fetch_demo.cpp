/*
 * Runs fetchShortGuide() against a demo server process and checks the entries it returns, how long
 * GuideCache spares a new request, and what a failed fetch leaves behind. One server and one
 * client serve all the tests, while each test makes its own cache, so nothing cached passes
 * between them. The server is reset before each test, which the exact request counts rely on.
 */
#include "catalog/PlayerApiClient.h"
#include "guide/GuideCache.h"

#include "DemoCatalog.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestGuideFetch : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    std::unique_ptr<PlayerApiClient> m_client;

    static QString channelId(int index)
    {
        return QString::number(DemoCatalog::Generator::idFor(DemoCatalog::Kind::Live, index));
    }

    int guideRequests() const { return DemoControl::requestCount(m_server.providerUrl(), u"/player_api.php"_s, u"get_short_epg"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed QVERIFY2 returns here, so the client below is built only from the port of a
        // running server.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_client = std::make_unique<PlayerApiClient>(DemoControl::credentials(m_server.port()));
    }
    void init()
    {
        DemoControl::reset(m_server.providerUrl());
    }

    void fetchesOnceWithinFiveMinutes()
    {
        GuideCache cache;
        qint64 clock = QDateTime::currentMSecsSinceEpoch();
        // The lambda reads clock by reference, so the += steps below move the cache's time without
        // any waiting.
        cache.setClockForTests([&clock] { return clock; });

        const QList<GuideEntry> first = QCoro::waitFor(fetchShortGuide(m_client.get(), channelId(0), cache));
        QCOMPARE(first.size(), 4);
        // One instant serves both lookups, so the four entries split into one current and three
        // next.
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(currentGuideEntry(first, now));
        QCOMPARE(nextGuideEntries(first, now).size(), 3);
        for (const GuideEntry &e : first) {
            QVERIFY(!e.title.isEmpty());
            QVERIFY2(!e.title.endsWith(u'='), qPrintable(e.title)); // decoded, not shown as Base64
        }

        clock += 4 * 60 * 1000;
        QCOMPARE(QCoro::waitFor(fetchShortGuide(m_client.get(), channelId(0), cache)), first);
        QCOMPARE(guideRequests(), 1);
        // 4 + 1 minutes is exactly 300000 ms after the first fetch: an entry of that age has
        // already expired, hence the second request.
        clock += 60 * 1000;
        QCoro::waitFor(fetchShortGuide(m_client.get(), channelId(0), cache));
        QCOMPARE(guideRequests(), 2);
    }

    // Channel 7 comes with plain titles and channel 3 with a first element lacking its start time.
    void plainTitlesAndMissingStart()
    {
        GuideCache cache;
        const QList<GuideEntry> plain = QCoro::waitFor(fetchShortGuide(m_client.get(), channelId(7), cache));
        QCOMPARE(plain.size(), 4);
        PlayerApiClient::Parameters parameters;
        parameters.append({u"stream_id"_s, channelId(7)});
        parameters.append({u"limit"_s, u"4"_s});
        // The raw reply, fetched past the cache, gives the expected titles: plain text must come
        // through unchanged but for trimming.
        const auto raw = QCoro::waitFor(m_client->requestJson(u"get_short_epg"_s, parameters));
        for (qsizetype i = 0; i < plain.size(); ++i)
            QCOMPARE(plain[i].title, QString::fromStdString(raw["epg_listings"][i]["title"].get<std::string>()).trimmed());
        // The element without a start time is left out and the rest of the guide is kept.
        const QList<GuideEntry> missing = QCoro::waitFor(fetchShortGuide(m_client.get(), channelId(3), cache));
        QCOMPARE(missing.size(), 3);
    }

    void failuresGiveAnEmptyCachedGuide()
    {
        GuideCache cache;
        DemoControl::addFault(m_server.providerUrl(),
                              QJsonObject{{u"action"_s, u"get_short_epg"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 500}});
        QVERIFY(QCoro::waitFor(fetchShortGuide(m_client.get(), channelId(0), cache)).isEmpty());
        DemoControl::clearFaults(m_server.providerUrl());
        // The server would answer now, yet the guide stays empty and the count stays at 1: the
        // failure itself was cached.
        QVERIFY(QCoro::waitFor(fetchShortGuide(m_client.get(), channelId(0), cache)).isEmpty());
        QCOMPARE(guideRequests(), 1);

        DemoControl::addFault(m_server.providerUrl(),
                              QJsonObject{{u"action"_s, u"get_short_epg"_s}, {u"fault"_s, u"notjson"_s}});
        // Another channel is needed, as channel 0 would be answered from its cached failure.
        QVERIFY(QCoro::waitFor(fetchShortGuide(m_client.get(), channelId(1), cache)).isEmpty());
        QVERIFY(QCoro::waitFor(fetchShortGuide(nullptr, channelId(2), cache)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGuideFetch)
#include "tst_guide_fetch_demo.moc"
