/*
 * Runs backend sign-in, own-server sign-in and device key creation against loopback HTTP servers
 * and a temporary preferences file, then checks the credentials, failure texts, requests sent and
 * values saved. Before each test, init() builds a new store and resets the backend's canned
 * answers; a test then replaces m_login, m_list or m_register, which the handler reads only when a
 * request arrives. options() hands the shared store, backend address and machine id file to the
 * code under test. Credentials are saved after the sign-in has returned, so tests poll the store
 * for them, and init() waits for leftover saves before it replaces the store.
 */
#include "account/DeviceIdentity.h"
#include "account/OwnServerSignIn.h"
#include "account/SignIn.h"
#include "base/JsonText.h"
#include "storage/PreferencesStore.h"

#include "AwaitTask.h"
#include "CredentialSaves.h"
#include "FakeKeyring.h"
#include "LoopbackHttpServer.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using Response = LoopbackHttpServer::Response;

namespace {

// The value is pasted in unescaped, so callers must pass complete JSON: {"auth":1} gives
// {"user_info":{"auth":1},"server_info":{}}.
QByteArray providerAnswer(const QByteArray &userInfo)
{
    return "{\"user_info\":" + userInfo + ",\"server_info\":{}}";
}

// Thirty days ahead in epoch seconds, as bare digits, so that a row can embed it as a JSON number
// or put quotes around it to test the text form.
QByteArray future()
{
    return QByteArray::number(QDateTime::currentSecsSinceEpoch() + 86400 * 30);
}

// A whole day back, so a row using it does not hinge on the second in which it runs.
QByteArray past()
{
    return QByteArray::number(QDateTime::currentSecsSinceEpoch() - 86400);
}

} // namespace

// The members are shared by all test functions and live for the whole run, so whatever a test
// changes has to be reset in init(). m_dir is declared before m_store and is therefore destroyed
// after it: the directory is still there when the store goes away.
class TestSignIn : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // options() lends this out as a raw pointer, so the store has to outlive the sign-in and the
    // save that follows it.
    std::unique_ptr<PreferencesStore> m_store;
    // One server serves the whole run, so its recorded requests pile up across tests unless they
    // are cleared; the request counts below rely on that.
    LoopbackHttpServer m_backend;
    Response m_login;
    // Raw JSON text of the server list, usually put together from entry() pieces; tests also put
    // broken elements in it.
    QByteArray m_list = "[]";
    Response m_register;

    // The default limit is generous because most tests get an answer at once. Tests with a server
    // that never answers pass a short one, since they have to wait it out.
    SignIn::Options options(std::chrono::milliseconds timeout = 5s)
    {
        SignIn::Options o;
        o.backendUrl = m_backend.url() + u"/api"_s;
        o.timeout = timeout;
        o.store = m_store.get();
        o.machineIdPath = m_dir.filePath(u"machine-id"_s);
        return o;
    }

    QByteArray entry(int id, const QString &url) const
    {
        const QUrl u(url);
        return "{\"id\":" + QByteArray::number(id) + ",\"server_url\":\"" + (u.isValid() ? u.host().toUtf8() : QByteArray())
            + "\",\"server_port\":\"" + (u.port() > 0 ? QByteArray::number(u.port()) : QByteArray()) + "\"}";
    }

    // Gives the message of the SignInError. A sign-in that succeeds yields a marker equal to none
    // of the expected texts, so the caller's comparison fails and shows it. Other exception types
    // are not caught and end the test.
    QString failureOf(const QString &user, const QString &pass, std::chrono::milliseconds timeout = 5s)
    {
        try {
            awaitTask(SignIn::signIn(user, pass, options(timeout)));
        } catch (const SignInError &error) {
            return error.message();
        }
        return u"<no SignInError>"_s;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so rows cannot see
    // each other's saved credentials or requests.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath(u"prefs.json"_s));
        // Has to come before the store is replaced, because a save started by the previous test
        // may still hold a pointer to the old one.
        waitForCredentialSaves();
        m_store = std::make_unique<PreferencesStore>(m_dir.filePath(u"prefs.json"_s));
        QFile machineId(m_dir.filePath(u"machine-id"_s));
        QVERIFY(machineId.open(QIODevice::WriteOnly));
        // The first twelve hex digits become the MAC 01:23:45:67:89:AB that the expected request
        // bodies contain, so changing this text means changing those too.
        machineId.write("0123456789abcdef0123456789abcdef\n");
        machineId.close();
        // By default the login gives no credentials, which sends the sign-in on to the server
        // list. Tests of direct servers therefore only need to set m_list and m_register.
        m_login = Response::json("{\"try_direct\":true}", 404);
        m_list = "[]";
        // Registration is refused unless a test asks for success, so a sign-in cannot succeed
        // through a direct server by accident.
        m_register = Response::json("{}", 400);
        m_backend.clearRequests();
        m_backend.setHandler([this](const LoopbackHttpServer::Request &request) {
            if (request.path == "/api/auth/player/login")
                return m_login;
            if (request.path == "/api/servers/direct/list")
                return Response::json(m_list);
            if (request.path == "/api/auth/player/register-direct")
                return m_register;
            // An unexpected path gets a plain 404; it becomes visible only through the recorded
            // requests or the outcome of the sign-in.
            return Response::json("{}", 404);
        });
    }

    void backendCredentialsAreSavedAsReceived()
    {
        // Unsorted members, an unknown nested one, a null and a numeric port make any reordering,
        // dropping or type change show up in the byte comparison below.
        const QByteArray credentials = "{\"username\":\"ana\",\"zz\":[1,{\"b\":2}],\"server_url\":\"tv.example\","
                                       "\"password\":\"s3nha\",\"a\":null,\"server_port\":8080}";
        // The member next to "credentials" must not end up in the result or in the saved text.
        m_login = Response::json("{\"credentials\":" + credentials + ",\"outro\":1}");
        const ServerCredentials result = awaitTask(SignIn::signIn(u"ana"_s, u"s3nha"_s, options()));
        QCOMPARE(JsonText::compact(result.object()), credentials);
        QCOMPARE(result.baseUrl(), u"http://tv.example:8080"_s);
        // Without a secret store the object is saved whole, members in the order received. The save
        // finishes after the sign-in, which never waits on the secret store.
        QTRY_VERIFY(m_store->readText(u"xtream_credentials"_s));
        // Dereferencing is fine at this point, because QTRY_VERIFY leaves the function when the
        // text never appears.
        QCOMPARE(m_store->readText(u"xtream_credentials"_s)->toUtf8(), credentials);

        // One request in total means that neither the server list nor the registration was asked
        // once the login had delivered credentials.
        QCOMPARE(m_backend.requests().size(), 1);
        const auto &login = m_backend.requests().first();
        QCOMPARE(login.method, QByteArray("POST"));
        QCOMPARE(login.headers.value("content-type"), QByteArray("application/json"));
        // Compared as bytes, so the order of the members is part of the expectation.
        QCOMPARE(login.body, QByteArray("{\"username\":\"ana\",\"password\":\"s3nha\",\"mac\":\"01:23:45:67:89:AB\"}"));
    }

    // Three list entries fail in different ways: one server refuses the account with auth 0, one
    // entry has no address and one server answers 404. The sign-in has to go through them all,
    // register nothing and then fall back on the message from the first login answer.
    void backendMessageAfterEveryServerFailed()
    {
        LoopbackHttpServer refusing([](const auto &) { return Response::json(providerAnswer("{\"auth\":0}")); });
        LoopbackHttpServer missing([](const auto &) { return Response::json("{}", 404); });
        m_login = Response::json("{\"message\":\"Conta bloqueada\"}", 401);
        // The entry without an address sits in the middle on purpose: the request counted at the
        // last server proves that skipping it does not end the walk through the list.
        m_list = "[" + entry(1, u"http://127.0.0.1:"_s + QString::number(refusing.port())) + ",{\"id\":2,\"server_url\":\"\"},"
            + entry(3, missing.url()) + "]";
        QCOMPARE(failureOf(u"ana"_s, u"x"_s), u"Conta bloqueada"_s);
        QCOMPARE(refusing.requests().size(), 1);
        QCOMPARE(missing.requests().size(), 1);
        QCOMPARE(m_backend.countPath("/api/auth/player/register-direct"), 0);
        QVERIFY(!m_store->readText(u"xtream_credentials"_s));
    }

    // The list stays empty here, as init() left it, so the text shown depends on the login answer
    // alone: its own message where that is usable, the general one otherwise.
    void fallbackMessages_data()
    {
        QTest::addColumn<QByteArray>("loginBody");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addRow("try_direct wins over message") << QByteArray("{\"try_direct\":true,\"message\":\"Use direto\"}") << 401
                                                      << u"Usuário ou senha inválidos."_s;
        // Only the JSON boolean suppresses the message; the text "true" does not.
        QTest::addRow("try_direct not true") << QByteArray("{\"try_direct\":\"true\",\"message\":\"Bloqueado\"}") << 401
                                             << u"Bloqueado"_s;
        QTest::addRow("message not text") << QByteArray("{\"message\":5}") << 401 << u"Usuário ou senha inválidos."_s;
        QTest::addRow("not JSON") << QByteArray("<html>") << 500 << u"Usuário ou senha inválidos."_s;
        // The status alone does not make a success: "credentials" has to be an object, and a text
        // there is treated as a failure whose message is still shown.
        QTest::addRow("200 without credentials") << QByteArray("{\"credentials\":\"x\",\"message\":\"M\"}") << 200 << u"M"_s;
    }
    void fallbackMessages()
    {
        QFETCH(QByteArray, loginBody);
        QFETCH(int, status);
        QFETCH(QString, message);
        m_login = Response::json(loginBody, status);
        QCOMPARE(failureOf(u"ana"_s, u"x"_s), message);
    }

    // Only when no server answered at all is the failure a connection problem; any answer, even an
    // error status, keeps the account messages.
    void noAnswerAtAll_data()
    {
        QTest::addColumn<bool>("ownServer");
        QTest::addColumn<QString>("peer"); // "refused", "silent" or "refusing-account"
        QTest::addColumn<QString>("message");
        const QString unreachable = u"Não foi possível conectar ao servidor. Verifique sua conexão."_s;
        QTest::addRow("backend refused") << false << u"refused"_s << unreachable;
        QTest::addRow("backend timed out") << false << u"silent"_s << unreachable;
        // A 500 with an HTML body is useless as an answer but still proves that the server was
        // reached, so it must not be reported as a connection problem.
        QTest::addRow("backend answered 500") << false << u"refusing-account"_s << u"Usuário ou senha inválidos."_s;
        QTest::addRow("own server refused") << true << u"refused"_s << unreachable;
        QTest::addRow("own server timed out") << true << u"silent"_s << unreachable;
        QTest::addRow("own server refused the account") << true << u"refusing-account"_s
                                                        << u"Usuário ou senha inválidos."_s;
    }
    void noAnswerAtAll()
    {
        QFETCH(bool, ownServer);
        QFETCH(QString, peer);
        QFETCH(QString, message);
        LoopbackHttpServer silent([](const auto &) { return Response::never(); });
        // One stub serves both ways of signing in: the own-server path asks /player_api.php and is
        // told auth 0, while the backend paths get the 500.
        LoopbackHttpServer refusing([](const auto &request) {
            return request.path == "/player_api.php" ? Response::json(providerAnswer("{\"auth\":0}"))
                                                     : Response::json("<html>", 500);
        });
        QString url = u"http://127.0.0.1:1"_s; // nothing listens on port 1
        if (peer == u"silent"_s)
            url = silent.url();
        else if (peer == u"refusing-account"_s)
            url = refusing.url();
        // The silent rows last until this limit runs out, so it is kept short.
        SignIn::Options o = options(300ms);
        // Replaces the address of m_backend, so the backend rows talk to the chosen peer instead
        // of the shared server.
        o.backendUrl = url + u"/api"_s;
        QString failure;
        try {
            if (ownServer)
                awaitTask(OwnServerSignIn::signIn(url, u"ana"_s, u"x"_s, o));
            else
                awaitTask(SignIn::signIn(u"ana"_s, u"x"_s, o));
            // Reached only when the awaited call returned without throwing.
            QFAIL("no failure");
        } catch (const SignInError &error) {
            failure = error.message();
        }
        QCOMPARE(failure, message);
        QVERIFY(!m_store->readText(u"xtream_credentials"_s));
    }

    void ownServerSignInSavesWhatWasTyped()
    {
        LoopbackHttpServer provider([](const auto &) {
            return Response::json(providerAnswer("{\"auth\":1,\"status\":\"Active\"}"));
        });
        const ServerCredentials result =
            awaitTask(OwnServerSignIn::signIn(u"127.0.0.1:"_s + QString::number(provider.port()) + u"/"_s,
                                              u"ana"_s, u"x"_s, options()));
        QCOMPARE(result.baseUrl(), provider.url());
        QCOMPARE(provider.requests().size(), 1);
        QCOMPARE(m_backend.requests().size(), 0); // the backend is never asked
        QTRY_VERIFY(m_store->readText(u"xtream_credentials"_s));
    }

    // A keyring showing an unlock prompt holds up neither the sign-in nor the session: the account is
    // saved when the keyring answers, without its password once the keyring took it.
    void signInDoesNotWaitForTheKeyring()
    {
        // Has to exist before the sign-in starts, so that the save meets a keyring instead of the
        // case without a secret store that the other tests cover.
        FakeKeyring keyring;
        LoopbackHttpServer provider([](const auto &) {
            return Response::json(providerAnswer("{\"auth\":1,\"status\":\"Active\"}"));
        });
        const ServerCredentials result =
            awaitTask(OwnServerSignIn::signIn(provider.url(), u"ana"_s, u"s3nha"_s, options()));
        QCOMPARE(result.password(), u"s3nha"_s);
        // One call still waiting and nothing in the store show that the sign-in returned while its
        // save was held up.
        QCOMPARE(keyring.pendingCalls(), 1);
        QVERIFY(!m_store->readText(u"xtream_credentials"_s));

        keyring.answer(SecretStore::Status::Ok);
        QTRY_VERIFY(m_store->readText(u"xtream_credentials"_s));
        // Searches the whole saved text, so the password may not survive in any member.
        QVERIFY(!m_store->readText(u"xtream_credentials"_s)->contains(u"s3nha"_s));
        QCOMPARE(keyring.storedPassword(), u"s3nha"_s);
    }

    // Follows the direct path to its end: the login gives no credentials, the list names one
    // server, that server accepts the account, and the backend registers it and returns the
    // credentials.
    void directServerRegistration()
    {
        // One expiry for the whole test: the registration must pass on what the server said, to the second.
        const QByteArray expiry = future();
        // The values mix text and numbers on purpose. The registration has to pass exp_date on as
        // text and is_trial as a number, and max_connections is not passed on.
        LoopbackHttpServer provider([expiry](const auto &) {
            return Response::json(providerAnswer("{\"auth\":\"1\",\"status\":\"ACTIVE\",\"exp_date\":\"" + expiry
                                                 + "\",\"is_trial\":0,\"max_connections\":\"1\"}"));
        });
        m_list = "[" + entry(42, provider.url()) + "]";
        m_register = Response::json("{\"credentials\":{\"username\":\"ana\",\"password\":\"pw\",\"server_url\":\"x\"}}");
        const ServerCredentials result = awaitTask(SignIn::signIn(u"ana"_s, u"p w&é"_s, options()));
        QCOMPARE(result.username(), u"ana"_s);
        QTRY_VERIFY(m_store->readText(u"xtream_credentials"_s));

        const auto &test = provider.requests().first();
        // The query is form-encoded: the space becomes +, & becomes %26 and é becomes its two
        // UTF-8 bytes, %C3%A9. A bare & would cut the password short and start another parameter.
        QCOMPARE(test.target, QByteArray("/player_api.php?username=ana&password=p+w%26%C3%A9"));
        // "Mozilla/5.0" is 11 characters long; the rest of the header is left open.
        QCOMPARE(test.headers.value("user-agent").left(11), QByteArray("Mozilla/5.0"));
        // Searched by path because the login and list requests are recorded as well.
        const auto registration = std::find_if(m_backend.requests().cbegin(), m_backend.requests().cend(),
                                               [](const auto &r) { return r.path == "/api/auth/player/register-direct"; });
        // Guards the dereference below: without a match the iterator is the end.
        QVERIFY(registration != m_backend.requests().cend());
        // Here the password travels as JSON, so it appears unencoded, unlike in the query above.
        // The id 42 from the list comes back as server_id.
        QCOMPARE(registration->body, "{\"username\":\"ana\",\"password\":\"p w&é\",\"server_id\":42,\"mac\":\"01:23:45:67:89:AB\","
                                     "\"exp_date\":\"" + expiry + "\",\"is_trial\":0}");
    }

    // An account with auth 1 is turned away by a status other than "active", whatever its letter
    // case, or by an expiry in the past. A missing status, a null expiry and an expiry that is not
    // a number do not count against it.
    void accountStatus_data()
    {
        QTest::addColumn<QByteArray>("userInfo");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("active any case") << QByteArray("{\"auth\":1,\"status\":\"AcTiVe\"}") << true;
        QTest::addRow("no status, future expiry") << QByteArray("{\"auth\":1,\"exp_date\":" + future() + "}") << true;
        QTest::addRow("null expiry") << QByteArray("{\"auth\":1,\"status\":\"Active\",\"exp_date\":null}") << true;
        QTest::addRow("expiry not a number") << QByteArray("{\"auth\":1,\"exp_date\":\"nunca\"}") << true;
        // The expiry lies in the future, so only the status can cause the refusal.
        QTest::addRow("expired status") << QByteArray("{\"auth\":1,\"status\":\"Expired\",\"exp_date\":\"" + future() + "\"}")
                                        << false;
        QTest::addRow("past expiry as text") << QByteArray("{\"auth\":\"1\",\"status\":\"Active\",\"exp_date\":\"" + past() + "\"}")
                                             << false;
        QTest::addRow("past expiry as number") << QByteArray("{\"auth\":1,\"status\":\"Active\",\"exp_date\":" + past() + "}")
                                               << false;
        // As milliseconds this would overflow into a negative, long-past date.
        QTest::addRow("expiry beyond any calendar") << QByteArray("{\"auth\":1,\"exp_date\":\"9000000000000000000\"}") << true;
    }
    // The first server answers with the row's account and the second would accept any. A refusal
    // for expiry must end the sign-in too, not move on to the second server, hence the same
    // request count for both outcomes.
    void accountStatus()
    {
        QFETCH(QByteArray, userInfo);
        QFETCH(bool, accepted);
        LoopbackHttpServer first([=](const auto &) { return Response::json(providerAnswer(userInfo)); });
        LoopbackHttpServer second([](const auto &) { return Response::json(providerAnswer("{\"auth\":1}")); });
        m_list = "[" + entry(1, first.url()) + "," + entry(2, second.url()) + "]";
        m_register = Response::json("{\"credentials\":{\"username\":\"ana\"}}");
        if (accepted) {
            QCOMPARE(awaitTask(SignIn::signIn(u"ana"_s, u"x"_s, options())).username(), u"ana"_s);
        } else {
            // An expired account gets a message of its own, not the one for a wrong password.
            QCOMPARE(failureOf(u"ana"_s, u"x"_s), u"Seu acesso expirou ou está inativo. Contate o suporte."_s);
            QCOMPARE(m_backend.countPath("/api/auth/player/register-direct"), 0);
        }
        QCOMPARE(second.requests().size(), 0); // the first accepting server decides
    }

    // The limit holds for one request, not for the whole sign-in: the silent server uses up its
    // 300 ms and the next one still gets its turn.
    void slowServerIsSkipped()
    {
        LoopbackHttpServer silent([](const auto &) { return Response::never(); });
        LoopbackHttpServer working([](const auto &) { return Response::json(providerAnswer("{\"auth\":1}")); });
        m_list = "[" + entry(1, silent.url()) + "," + entry(2, working.url()) + "]";
        m_register = Response::json("{\"credentials\":{\"username\":\"ana\"}}");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(awaitTask(SignIn::signIn(u"ana"_s, u"x"_s, options(300ms))).username(), u"ana"_s);
        // Shows that the silent server was really waited for. There is no upper bound, so a slow
        // machine cannot fail the test.
        QVERIFY(timer.elapsed() >= 300);
        QCOMPARE(silent.requests().size(), 1);
        QCOMPARE(working.requests().size(), 1);
    }

    void refusedRegistrationTriesTheNextServer()
    {
        LoopbackHttpServer first([](const auto &) { return Response::json(providerAnswer("{\"auth\":1}")); });
        LoopbackHttpServer second([](const auto &) { return Response::json(providerAnswer("{\"auth\":1}")); });
        m_list = "[" + entry(1, first.url()) + "," + entry(2, second.url()) + "]";
        int registrations = 0;
        // Captures a local by reference, so no request may reach this handler after the function
        // returns; init() installs a new one before the next test.
        m_backend.setHandler([&](const LoopbackHttpServer::Request &request) {
            if (request.path == "/api/servers/direct/list")
                return Response::json(m_list);
            // The counter goes up before the comparison: the first registration gets the 409 and
            // the second gets credentials with a user name that tells them apart.
            if (request.path == "/api/auth/player/register-direct")
                return ++registrations == 1 ? Response::json("{\"error\":1}", 409)
                                            : Response::json("{\"credentials\":{\"username\":\"dois\"}}");
            // The login request ends up here. Its answer has no try_direct, yet the server list is
            // still tried.
            return Response::json("{}", 401);
        });
        QCOMPARE(awaitTask(SignIn::signIn(u"ana"_s, u"x"_s, options())).username(), u"dois"_s);
        QCOMPARE(registrations, 2);
    }

    // One element that is not an object voids the whole list: even the good server in front of it
    // gets no request.
    void listWithANonObjectIsEmpty()
    {
        LoopbackHttpServer provider([](const auto &) { return Response::json(providerAnswer("{\"auth\":1}")); });
        m_list = "[" + entry(1, provider.url()) + ",5]";
        QCOMPARE(failureOf(u"ana"_s, u"x"_s), u"Usuário ou senha inválidos."_s);
        QCOMPARE(provider.requests().size(), 0);
    }

    void deviceMacFromMachineId_data()
    {
        QTest::addColumn<QByteArray>("machineId");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("mac");
        QTest::addRow("machine id") << QByteArray("0123456789abcdef0123456789abcdef\n")
                                    << u"0123456789abcdef0123456789abcdef"_s << u"01:23:45:67:89:AB"_s;
        // Outer spaces are trimmed and the dashes stay in the key, but the MAC skips them: the
        // digits are abcdef01234567, of which the first twelve give AB:CD:EF:01:23:45.
        QTest::addRow("other characters kept in the key")
            << QByteArray("  ab-cd-ef-01-23-45-67  ") << u"ab-cd-ef-01-23-45-67"_s << u"AB:CD:EF:01:23:45"_s;
    }
    void deviceMacFromMachineId()
    {
        QFETCH(QByteArray, machineId);
        QFETCH(QString, key);
        QFETCH(QString, mac);
        const QString path = m_dir.filePath(u"id"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(machineId);
        // Closing flushes the buffered text; the key is read back through the path, not through
        // this object.
        file.close();
        QCOMPARE(DeviceIdentity::deviceKey(*m_store, path), key);
        QCOMPARE(m_store->readText(u"device_key"_s), key);
        QCOMPARE(DeviceIdentity::deviceMac(*m_store, path), mac);
    }

    void randomKeyWhenTheMachineIdIsUnusable_data()
    {
        QTest::addColumn<QByteArray>("machineId"); // empty: no file
        QTest::addRow("unreadable") << QByteArray();
        // Only eleven hex digits, 0 to 9 and a, one short of the twelve a MAC needs.
        QTest::addRow("too few digits") << QByteArray("xyz-0123456789a");
    }
    void randomKeyWhenTheMachineIdIsUnusable()
    {
        QFETCH(QByteArray, machineId);
        const QString path = m_dir.filePath(u"short-id"_s);
        // Keeps the rows independent of their order, since the row without a file must not find
        // one left by another row.
        QFile::remove(path);
        if (!machineId.isEmpty()) {
            // Scoped to this block so that its destructor closes and flushes the file before the
            // key is read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(machineId);
        }
        const QString key = DeviceIdentity::deviceKey(*m_store, path);
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{12}$"_s).match(key).hasMatch(), qPrintable(key));
        QCOMPARE(DeviceIdentity::deviceKey(*m_store, path), key); // stays the same
        QCOMPARE(DeviceIdentity::deviceMac(*m_store, path), DeviceIdentity::macFromKey(key));
        // A key that is too short is padded with zeros on the right up to twelve digits.
        QCOMPARE(DeviceIdentity::macFromKey(u"ab"_s), u"AB:00:00:00:00:00"_s);
    }
};

// Starts a QCoreApplication, which provides the event loop for awaiting and polling without
// needing a display. The moc include has to follow because a class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_sign_in.moc"
