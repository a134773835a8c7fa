/*
 * Checks how the client builds its query address, how it turns HTTP answers into text or typed
 * errors, and how it holds the account information. Apart from the address checks, which need no
 * network, and one refused connection, the tests run against a small HTTP server inside the test
 * process, whose handler decides the answer and which records the requests it gets. A test creates
 * its own server and then a client pointed at its address through credentialsFor, so nothing
 * carries over between tests. Successful requests are awaited with awaitTask, while failureOf
 * hands back the error so that its kind and message can be compared.
 */
#include "catalog/PlayerApiClient.h"
#include "base/RequestError.h"

#include "AwaitTask.h"
#include "LoopbackHttpServer.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

namespace {

// Builds the credentials from the same kind of JSON object that they are made from elsewhere. The
// port field stays empty because the address already carries the port, as in tv.example:8080. The
// texts go in as UTF-8, which is why an é later shows up as two encoded bytes.
ServerCredentials credentialsFor(const QString &url, const QString &user = u"ana"_s, const QString &pass = u"pw"_s)
{
    json object = json::object();
    object["username"] = user.toStdString();
    object["password"] = pass.toStdString();
    object["server_url"] = url.toStdString();
    object["server_port"] = "";
    return ServerCredentials(object);
}

} // namespace

class TestPlayerApiClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected query follows form encoding: a space becomes '+', and é becomes its two UTF-8
    // bytes, %C3%A9. An empty action leaves the action item out altogether.
    void buildsQueries_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("action");
        QTest::addColumn<PlayerApiClient::Parameters>("parameters");
        QTest::addColumn<QString>("query");
        QTest::addRow("space, ampersand, accent")
            << u"ana maria"_s << u"a&bé"_s << QString() << PlayerApiClient::Parameters{}
            << u"username=ana+maria&password=a%26b%C3%A9"_s;
        // These punctuation marks pass unescaped, while '/' and '=' in the password are escaped; a
        // bare '=' would blur where a value starts.
        QTest::addRow("kept characters") << u"-_.!~*'()"_s << u"x/y=z"_s << QString() << PlayerApiClient::Parameters{}
                                         << u"username=-_.!~*'()&password=x%2Fy%3Dz"_s;
        // Order matters in the comparison: user name, password, action, then the parameters in the
        // order they were given.
        QTest::addRow("action and parameters")
            << u"u"_s << u"p"_s << u"get_short_epg"_s
            << PlayerApiClient::Parameters{{u"stream_id"_s, u"12"_s}, {u"limit"_s, u"4"_s}}
            << u"username=u&password=p&action=get_short_epg&stream_id=12&limit=4"_s;
        QTest::addRow("parameter values are encoded")
            << u"u"_s << u"p"_s << u"get_vod_info"_s << PlayerApiClient::Parameters{{u"vod_id"_s, u"a b&c"_s}}
            << u"username=u&password=p&action=get_vod_info&vod_id=a+b%26c"_s;
    }
    void buildsQueries()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, action);
        QFETCH(PlayerApiClient::Parameters, parameters);
        QFETCH(QString, query);
        const PlayerApiClient client(credentialsFor(u"tv.example:8080"_s, user, pass));
        QCOMPARE(client.buildUrl(action, parameters), u"http://tv.example:8080/player_api.php?"_s + query);
    }

    void sendsTheQueryAndTheBrowserAgent()
    {
        LoopbackHttpServer server([](const auto &) { return LoopbackHttpServer::Response::json("[]"); });
        PlayerApiClient client(credentialsFor(server.url(), u"ana maria"_s, u"a&bé"_s));
        QCOMPARE(awaitTask(client.request(QString())), u"[]"_s);
        QCOMPARE(server.requests().size(), 1);
        const auto &request = server.requests().first();
        // Compares the raw target that reached the server, which shows that the encoded query is
        // not decoded or encoded a second time on its way out.
        QCOMPARE(request.target, QByteArray("/player_api.php?username=ana+maria&password=a%26b%C3%A9"));
        QCOMPARE(request.headers.value("user-agent"),
                 QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                            "Chrome/120.0.0.0 Safari/537.36"));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");  // expected text, or empty when it fails
        QTest::addColumn<QString>("error"); // expected error message
        QTest::addRow("ok") << 200 << QByteArray("{\"a\":1}") << u"{\"a\":1}"_s << QString();
        // The byte 0xFF never occurs in valid UTF-8, so it must become U+FFFD. The literal is
        // split after \xff because a hex escape takes as many hex digits as follow, and the 'b'
        // would be read as one of them.
        QTest::addRow("invalid byte replaced") << 200 << QByteArray("[\"a\xff" "b\"]") << u"[\"a\uFFFDb\"]"_s << QString();
        QTest::addRow("403") << 403 << QByteArray("no") << QString() << u"HTTP 403"_s;
        // A body that is valid JSON does not rescue an error status.
        QTest::addRow("404 with JSON") << 404 << QByteArray("{}") << QString() << u"HTTP 404"_s;
        // 204 is a success code in HTTP, yet here it counts as a failure, like the error codes.
        QTest::addRow("204") << 204 << QByteArray() << QString() << u"HTTP 204"_s;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, error);
        LoopbackHttpServer server([=](const auto &) { return LoopbackHttpServer::Response::json(body, status); });
        PlayerApiClient client(credentialsFor(server.url()));
        // The error column decides the branch, so a row with an empty error must give the expected
        // text.
        if (error.isEmpty()) {
            QCOMPARE(awaitTask(client.request(u"get_live_categories"_s)), text);
        } else {
            const auto failure = failureOf(client.request(u"get_live_categories"_s));
            QVERIFY(failure);
            QCOMPARE(failure->kind(), RequestError::Kind::HttpStatus);
            QCOMPARE(failure->message(), error);
        }
    }

    void followsRedirects()
    {
        // The handler needs the server's own address for the redirect, so the server is created
        // first and given its handler afterwards.
        LoopbackHttpServer server;
        server.setHandler([&](const LoopbackHttpServer::Request &request) {
            // Only the first path redirects. The target /moved gets the final answer, which keeps
            // the redirect from looping.
            if (request.path == "/player_api.php")
                return LoopbackHttpServer::Response::redirect(server.url().toUtf8() + "/moved?x=1");
            return LoopbackHttpServer::Response::json("[1]");
        });
        PlayerApiClient client(credentialsFor(server.url()));
        QCOMPARE(awaitTask(client.request(u"get_vod_streams"_s)), u"[1]"_s);
        QCOMPARE(server.requests().size(), 2);
        // The second request, made for the redirect, must carry the browser agent too. The first
        // 11 characters are exactly "Mozilla/5.0".
        QCOMPARE(server.requests().at(1).headers.value("user-agent").left(11), QByteArray("Mozilla/5.0"));
    }

    void failuresReachTheCaller()
    {
        LoopbackHttpServer server([](const LoopbackHttpServer::Request &request) {
            // This request is never answered, so only the 300 ms limit passed by the caller can
            // end it.
            if (request.queryItem(u"action"_s) == u"slow"_s)
                return LoopbackHttpServer::Response::never();
            return LoopbackHttpServer::Response::json("{not json");
        });
        PlayerApiClient client(credentialsFor(server.url()));

        QElapsedTimer timer;
        timer.start();
        auto timeout = failureOf(client.request(u"slow"_s, {}, 300ms));
        QVERIFY(timeout);
        QCOMPARE(timeout->kind(), RequestError::Kind::Timeout);
        // A loose bound: it leaves room for a slow machine but still shows that the limit given in
        // the call was used.
        QVERIFY(timer.elapsed() < 5000);

        // The status is 200 and the transfer succeeds; the error comes from parsing the text,
        // which only requestJson is asked to do here.
        auto invalid = failureOf(client.requestJson(u"get_vod_info"_s));
        QVERIFY(invalid);
        QCOMPARE(invalid->kind(), RequestError::Kind::InvalidJson);

        PlayerApiClient refused(credentialsFor(u"http://127.0.0.1:1"_s));
        auto connection = failureOf(refused.request(QString()));
        QVERIFY(connection);
        QCOMPARE(connection->kind(), RequestError::Kind::Connection);
        // The password is part of the query address, so an error text that quoted the address
        // would reveal it.
        QVERIFY(!connection->message().contains(u"pw"_s));
    }

    void accountInfoIsHeldAndShared()
    {
        // Counts the requests that reach the server. It is declared before the server because the
        // handler refers to it for as long as the server lives.
        int answers = 0;
        LoopbackHttpServer server([&](const auto &) {
            ++answers;
            // The fields mix types on purpose of the check: the expiry and trial flag are texts,
            // the connection limit is a number, and it must still come out as the text "2".
            LoopbackHttpServer::Response r = LoopbackHttpServer::Response::json(
                "{\"user_info\":{\"auth\":1,\"status\":\"Active\",\"exp_date\":\"1900000000\",\"max_connections\":2,"
                "\"is_trial\":\"1\"}}");
            // The delay keeps the first query open while the second call is made, so that there is
            // something to join.
            r.delayMs = 100;
            return r;
        });
        PlayerApiClient client(credentialsFor(server.url()));
        QVERIFY(!client.heldAccountInfo());

        auto first = client.accountInfo();
        auto second = client.accountInfo(true); // joins the query in flight
        const AccountInfo a = awaitTask(std::move(first));
        const AccountInfo b = awaitTask(std::move(second));
        QCOMPARE(answers, 1);
        QCOMPARE(a.status, u"Active"_s);
        QCOMPARE(b.expiry, QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC));
        QCOMPARE(a.maxConnections, u"2"_s);
        QVERIFY(a.isTrial);
        // The trial flag wins over the status: the account is "Active", yet its label is the one
        // for a trial.
        QCOMPARE(a.statusLabel(), u"Teste"_s);
        QVERIFY(client.heldAccountInfo());

        awaitTask(client.accountInfo()); // held: no request
        QCOMPARE(answers, 1);
        // With no query in flight, forcing skips the held value and sends a new request.
        awaitTask(client.accountInfo(true));
        QCOMPARE(answers, 2);
    }

    void accountInfoFields_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("statusLabel");
        QTest::addColumn<QString>("expiryLabel");
        QTest::addRow("no expiry") << QByteArray("{\"user_info\":{\"status\":\"Active\",\"exp_date\":null}}") << false
                                   << u"Ativa"_s << u"Sem vencimento"_s;
        // Here the status is in lower case and the expiry is the text "0"; both must read the same
        // as "Active" with a null expiry.
        QTest::addRow("zero expiry") << QByteArray("{\"user_info\":{\"status\":\"active\",\"exp_date\":\"0\"}}") << false
                                     << u"Ativa"_s << u"Sem vencimento"_s;
        // 1000 seconds after the epoch is long past, so the label is the expired one despite the
        // active status. The expected date is built in local time, as the label shows it.
        QTest::addRow("past expiry") << QByteArray("{\"user_info\":{\"status\":\"Active\",\"exp_date\":1000}}") << false
                                     << u"Vencida"_s << QDateTime::fromSecsSinceEpoch(1000).toString(u"dd/MM/yyyy"_s);
        // An answer without user_info is not an error: it gives an account that is not active and
        // has no expiry date.
        QTest::addRow("no user_info") << QByteArray("[1]") << false << u"Vencida"_s << u"Sem vencimento"_s;
        QTest::addRow("status not a text") << QByteArray("{\"user_info\":{\"status\":1}}") << true << QString()
                                           << QString();
    }
    void accountInfoFields()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, fails);
        QFETCH(QString, statusLabel);
        QFETCH(QString, expiryLabel);
        LoopbackHttpServer server([=](const auto &) { return LoopbackHttpServer::Response::json(answer); });
        PlayerApiClient client(credentialsFor(server.url()));
        if (fails) {
            QVERIFY(failureOf(client.accountInfo()));
            // A failed answer must not be held, or later calls would be served from it without
            // asking the server.
            QVERIFY(!client.heldAccountInfo());
            return;
        }
        const AccountInfo info = awaitTask(client.accountInfo());
        QCOMPARE(info.statusLabel(), statusLabel);
        QCOMPARE(info.expiryLabel(), expiryLabel);
    }
};

QTEST_GUILESS_MAIN(TestPlayerApiClient)
#include "tst_player_api_client.moc"
