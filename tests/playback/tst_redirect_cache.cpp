/*
 * Checks that the redirect target of a live channel is remembered for a short time and used in
 * place of the account's own address. resolveLiveRedirect asks a loopback server and stores the
 * Location in the process-wide RedirectCache; pickLiveUrl and freshLocation read it back. The
 * cache takes its time from m_now, so tests age entries by adding milliseconds instead of waiting.
 * Since the cache is shared, it is emptied before each test.
 */
#include "LoopbackHttpServer.h"

#include "base/BrowserUserAgent.h"
#include "playback/RedirectCache.h"
#include "playback/StreamAddress.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

ServerCredentials account(const QString &baseUrl)
{
    nlohmann::ordered_json object = {{"username", "ana"}, {"password", "s3cr3t"}, {"server_url", baseUrl.toStdString()}};
    return ServerCredentials(object);
}

// Runs the event loop until the coroutine ends, which network replies need in order to arrive. The
// coroutine has to finish after a failed request too, or the failure tests would run into the 15 s
// limit.
void resolve(const QString &streamId, const ServerCredentials &credentials)
{
    bool done = false;
    resolveLiveRedirect(streamId, credentials).then([&done] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
}

} // namespace

class TestRedirectCache : public QObject
{
    Q_OBJECT

    qint64 m_now = 1'000'000;

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before every test function and every data row, so no row sees an
        // entry stored by an earlier one. m_now itself is not set back.
        RedirectCache::instance().clear();
        RedirectCache::instance().setClock([this] { return m_now; });
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location"); // empty: no Location header
        QTest::addColumn<QString>("cached");      // empty: nothing cached
        QTest::addRow("302 absolute http") << 302 << QByteArray("http://edge.test/s/77.ts") << u"http://edge.test/s/77.ts"_s;
        QTest::addRow("301 absolute https") << 301 << QByteArray("https://edge.test/77") << u"https://edge.test/77"_s;
        QTest::addRow("302 relative") << 302 << QByteArray("/other/77.ts") << QString();
        QTest::addRow("302 without location") << 302 << QByteArray() << QString();
        // The status decides, not the header: a 200 that carries a Location is not taken as a
        // redirect.
        QTest::addRow("200") << 200 << QByteArray("http://edge.test/77") << QString();
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(QString, cached);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Response response;
            response.status = status;
            response.body = status == 200 ? QByteArray("data") : QByteArray();
            response.headers = {};
            if (!location.isEmpty())
                response.headers.append({"Location", location});
            return response;
        });
        const ServerCredentials credentials = account(server.url());
        resolve(u"77"_s, credentials);
        // The relative target in the table would lead back to this same server, so exactly one
        // request also shows that the redirect is not followed.
        QCOMPARE(server.requests().size(), 1);
        const LoopbackHttpServer::Request &request = server.requests().constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/live/ana/s3cr3t/77.ts"));
        QCOMPARE(request.header("User-Agent"), browserUserAgent());
        // An absent entry is folded into an empty string, which is how the table writes "nothing
        // cached".
        QCOMPARE(RedirectCache::instance().freshLocation(credentials, u"77"_s).value_or(QString()), cached);
    }

    void freshEntriesSaveTheRequest()
    {
        LoopbackHttpServer server([](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response::redirect("http://edge.test/77.ts");
        });
        const auto credentials = account(server.url());
        resolve(u"77"_s, credentials);
        // One millisecond short of a minute the entry is still fresh, so the second resolve sends
        // nothing and the server has seen one request.
        m_now += 59'999;
        resolve(u"77"_s, credentials);
        QCOMPARE(server.requests().size(), 1);

        const CatalogItem channel(CatalogKind::canais, u"77"_s, u"Canal"_s);
        PickedLiveUrl picked = pickLiveUrl(channel, credentials);
        QCOMPARE(picked.url, u"http://edge.test/77.ts"_s);
        QVERIFY(picked.usedResolvedUrl);

        // Now the age is exactly 60,000 ms and the entry is stale, so the limit is exclusive. It
        // also shows that the resolve at 59,999 ms did not renew the entry's time, or its age
        // would be 1 ms here.
        m_now += 1;
        picked = pickLiveUrl(channel, credentials);
        QCOMPARE(picked.url, streamUrl(channel, credentials));
        QVERIFY(!picked.usedResolvedUrl);
        resolve(u"77"_s, credentials);
        QCOMPARE(server.requests().size(), 2);

        // The resolve just above stored a new entry and the clock has not moved since, so only the
        // forgetting can explain the empty answer.
        forgetLiveRedirect(u"77"_s);
        QVERIFY(!RedirectCache::instance().freshLocation(credentials, u"77"_s));
    }

    void failuresLeaveTheCacheAlone()
    {
        quint16 closedPort = 0;
        {
            // Port 0 lets the system choose a free port. The probe closes at the end of its block,
            // leaving a port where connections are refused.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedPort = probe.serverPort();
        }
        const ServerCredentials closed = account(u"http://127.0.0.1:%1"_s.arg(closedPort));
        RedirectCache::instance().store(closed, u"5"_s, u"http://old.test/5.ts"_s);
        m_now += RedirectCache::freshnessMs; // stale, so a new request is made
        resolve(u"5"_s, closed);
        // The failed request neither renews the stale entry nor stores a new one.
        QVERIFY(!RedirectCache::instance().freshLocation(closed, u"5"_s));

        // A server that never answers is given up on after the head limit; here it closes instead.
        LoopbackHttpServer broken([](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Response garbage;
            garbage.raw = "garbage\r\n\r\n";
            return garbage;
        });
        resolve(u"5"_s, account(broken.url()));
        QVERIFY(!RedirectCache::instance().freshLocation(account(broken.url()), u"5"_s));
    }

    void pickPlainForOtherKinds()
    {
        const auto credentials = account(u"http://h"_s);
        RedirectCache::instance().store(credentials, u"9"_s, u"http://edge.test/9"_s);
        // The movie has the same id as the cached entry, so this fails if the pick looks in the
        // cache without checking the kind.
        const CatalogItem movie(CatalogKind::filmes, u"9"_s, u"Filme"_s, std::nullopt, u"mkv"_s);
        const PickedLiveUrl picked = pickLiveUrl(movie, credentials);
        QCOMPARE(picked.url, u"http://h/movie/ana/s3cr3t/9.mkv"_s);
        QVERIFY(!picked.usedResolvedUrl);
    }

    // Every channel looked at is resolved: a long session keeps only the newest ones, and no
    // oversized target.
    void staysBounded()
    {
        RedirectCache &cache = RedirectCache::instance();
        const auto credentials = account(u"http://h"_s);
        // The clock stands still during these stores, so all entries have the same age and the
        // newest can only be told by the order of storing.
        for (int id = 0; id < 3 * RedirectCache::maxEntries; ++id)
            cache.store(credentials, QString::number(id), u"http://edge.test/%1.ts"_s.arg(id));
        QCOMPARE(cache.size(), RedirectCache::maxEntries);
        QVERIFY(!cache.freshLocation(credentials, u"0"_s));
        QVERIFY(cache.freshLocation(credentials, QString::number(3 * RedirectCache::maxEntries - 1)));

        // The 17 characters of the prefix push this target over the limit, and it is not stored.
        cache.store(credentials, u"x"_s, u"http://edge.test/"_s + QString(RedirectCache::maxLocationChars, u'a'));
        QVERIFY(!cache.freshLocation(credentials, u"x"_s));
        // Stale entries go as soon as anything new is stored.
        m_now += RedirectCache::freshnessMs;
        cache.store(credentials, u"y"_s, u"http://edge.test/y.ts"_s);
        QCOMPARE(cache.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRedirectCache)
#include "tst_redirect_cache.moc"
