// Answers larger than their cap stop downloading as soon as they pass it and fail plainly, whether
// the server announces the size or just keeps sending.

#include "base/HttpFetch.h"
#include "base/RequestError.h"
#include "catalog/PlayerApiClient.h"

#include "AwaitTask.h"
#include "DemoServerInProcess.h"
#include "LoopbackHttpServer.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qint64 cap = 1024 * 1024;

/// The failure of one capped exchange, or "" when it succeeded.
QString failureOf(QCoro::Task<HttpAnswer> task)
{
    try {
        awaitTask(std::move(task));
        return {};
    } catch (const RequestError &error) {
        return error.message();
    }
}

} // namespace

class TestAnswerLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capOnOneExchange_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("refused");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        QTest::addRow("within the cap") << head + "Content-Length: 1048576\r\n\r\n" + QByteArray(cap, ' ') << false;
        QTest::addRow("announced larger") << head + "Content-Length: 4294967296\r\n\r\n[]" << true;
        QTest::addRow("no length, more bytes than the cap")
            << head + "Connection: close\r\n\r\n" + QByteArray(2 * cap, ' ') << true;
    }
    void capOnOneExchange()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, refused);
        LoopbackHttpServer server([raw](const auto &) {
            LoopbackHttpServer::Response response;
            response.raw = raw;
            return response;
        });
        const QString failure = failureOf(HttpFetch::exchange(HttpFetch::Method::Get,
                                                               HttpFetch::plainRequest(server.url(u"/x"_s)), {}, 20s, cap));
        QCOMPARE(failure, refused ? u"the answer is larger than 1048576 bytes"_s : QString());
    }

    // A provider whose answer never ends: the request fails at the 16 MiB cap, long before its time
    // limit, instead of growing until the memory runs out.
    void endlessProviderAnswer()
    {
        DemoServerInProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        PlayerApiClient client(ServerCredentials(nlohmann::ordered_json{
            {"username", "demo"}, {"password", "demo"}, {"server_url", "127.0.0.1"}, {"server_port", server.port()}}));
        QElapsedTimer clock;
        clock.start();
        try {
            awaitTask(client.request(u"get_vod_info"_s, {{u"vod_id"_s, u"1"_s}, {u"_fault"_s, u"endless"_s}}));
            QFAIL("an endless answer was accepted");
        } catch (const RequestError &error) {
            QCOMPARE(error.kind(), RequestError::Kind::InvalidData);
        }
        QVERIFY(clock.elapsed() < 20000);
    }
};

QTEST_GUILESS_MAIN(TestAnswerLimits)
#include "tst_answer_limits_demo.moc"
