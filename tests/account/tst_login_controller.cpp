// The login screen's rules: which way a sign-in goes with and without a service backend, the
// messages it shows, and that a success is only announced (whoever shows the screen acts on it).

#include "account/LoginController.h"
#include "base/Config.h"
#include "core/AppRoot.h"
#include "storage/PreferencesStore.h"

#include "CredentialSaves.h"
#include "LoopbackHttpServer.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Response = LoopbackHttpServer::Response;

class TestLoginController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> m_store;
    LoopbackHttpServer m_provider{[](const auto &) {
        return Response::json(R"({"user_info":{"auth":1,"status":"Active"}})");
    }};

    /// Options for a controller; an empty backend stands for the configured one (none in this test).
    SignIn::Options options(const QString &backendUrl = {})
    {
        SignIn::Options o;
        o.backendUrl = backendUrl;
        o.timeout = 2s;
        o.store = m_store.get();
        o.machineIdPath = m_dir.filePath(u"machine-id"_s);
        return o;
    }

    /// Submits and waits for the outcome: the error shown, or "<signed in>".
    QString outcome(LoginController &login, const QString &server)
    {
        QSignalSpy signedIn(&login, &LoginController::signedIn);
        login.submit(u" ana "_s, u"x"_s, server);
        // A signed-in controller stays busy until its screen is replaced.
        if (!QTest::qWaitFor([&] { return !login.busy() || !signedIn.isEmpty(); }, 10000))
            return u"<no outcome>"_s;
        if (!signedIn.isEmpty())
            return u"<signed in>"_s;
        return login.error();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The test runs with PELMOX_BACKEND_URL empty: nothing is configured.
        QVERIFY(!Config::instance().hasBackend());
    }

    void init()
    {
        QFile::remove(m_dir.filePath(u"prefs.json"_s));
        waitForCredentialSaves();
        m_store = std::make_unique<PreferencesStore>(m_dir.filePath(u"prefs.json"_s));
        m_provider.clearRequests();
    }

    void withoutBackendTheOwnServerIsTheWayIn()
    {
        LoginController login;
        login.setSignInOptions(options());
        QVERIFY(!login.hasBackend());
        QVERIFY(login.ownServer());
        login.setOwnServer(false);
        QVERIFY(login.ownServer());

        QCOMPARE(outcome(login, u"  "_s), u"Preencha o servidor."_s);
        QCOMPARE(m_provider.requests().size(), 0);

        QSignalSpy signedIn(&login, &LoginController::signedIn);
        QCOMPARE(outcome(login, m_provider.url()), u"<signed in>"_s);
        QCOMPARE(m_provider.requests().size(), 1);
        QVERIFY(login.busy()); // until the screen is replaced
        // Announced only: the root is not reached from here.
        QVERIFY(!AppRoot::instance().signedIn());
    }

    void signedInCarriesTheCredentials()
    {
        LoginController login;
        login.setSignInOptions(options());
        QSignalSpy signedIn(&login, &LoginController::signedIn);
        login.submit(u"ana"_s, u"x"_s, m_provider.url());
        QVERIFY(signedIn.wait(10000));
        const auto credentials = signedIn.first().first().value<ServerCredentials>();
        QCOMPARE(credentials.baseUrl(), m_provider.url());
        QCOMPARE(credentials.username(), u"ana"_s);
    }

    void withBackendTheServerFieldIsOptional()
    {
        LoopbackHttpServer backend([](const auto &request) {
            if (request.path == "/api/auth/player/login")
                return Response::json(R"({"credentials":{"username":"ana","password":"x","server_url":"tv.example"}})");
            return Response::json("{}", 404);
        });
        LoginController login;
        login.setSignInOptions(options(backend.url() + u"/api"_s));
        QVERIFY(login.hasBackend());
        QVERIFY(!login.ownServer());
        QCOMPARE(outcome(login, QString()), u"<signed in>"_s);
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(m_provider.requests().size(), 0);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("backend"); // "refused" or empty (none)
        QTest::addColumn<QString>("server");  // "refused", "provider" or empty
        QTest::addColumn<QString>("message");
        const QString unreachable = u"Não foi possível conectar ao servidor. Verifique sua conexão."_s;
        QTest::addRow("backend unreachable") << u"refused"_s << QString() << unreachable;
        QTest::addRow("own server unreachable") << QString() << u"refused"_s << unreachable;
        QTest::addRow("own server with a backend configured") << u"refused"_s << u"provider"_s << u"<signed in>"_s;
    }
    void messages()
    {
        QFETCH(QString, backend);
        QFETCH(QString, server);
        QFETCH(QString, message);
        const QString refused = u"http://127.0.0.1:1"_s; // nothing listens on port 1
        LoginController login;
        login.setSignInOptions(options(backend.isEmpty() ? QString() : refused + u"/api"_s));
        const QString typed = server == u"refused"_s ? refused : server == u"provider"_s ? m_provider.url() : QString();
        QCOMPARE(outcome(login, typed), message);
        QCOMPARE(login.busy(), message == u"<signed in>"_s);
    }

    void emptyFieldsNeedNoRequest()
    {
        LoginController login;
        login.setSignInOptions(options());
        login.submit(u"ana"_s, u"   "_s, m_provider.url());
        QCOMPARE(login.error(), u"Preencha usuário e senha."_s);
        QVERIFY(!login.busy());
        QCOMPARE(m_provider.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLoginController)
#include "tst_login_controller.moc"
