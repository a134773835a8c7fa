/*
 * Checks that an account survives saving, restoring and removal, with its password in the secret
 * store when one answers and in the preferences otherwise. The tests about late and refused
 * answers use a FakeKeyring and give each answer by hand, which fixes the order of events; the
 * others take the secret store as the environment offers it. They all read the same preferences
 * key, "xtream_credentials", through the process-wide PreferencesStore, so each test opens with
 * its own TempDataHome. The last test drives the same storage through the server panel and
 * AppRoot.
 */
#include "account/CredentialsStore.h"
#include "account/SecretStore.h"
#include "account/ServerPanelController.h"
#include "core/AppRoot.h"
#include "base/JsonText.h"
#include "storage/PreferencesStore.h"

#include "FakeKeyring.h"
#include "TempDataHome.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

// Runs with PELMOX_EXPECT_SECRET_STORE=1 inside a D-Bus session with an unlocked keyring, and with 0
// where no secret store can be reached.
class TestCredentialsStore : public QObject
{
    Q_OBJECT

    bool m_expectStore = false;

private Q_SLOTS:
    // An unset variable reads as empty and so counts as "no store expected".
    void initTestCase() { m_expectStore = qgetenv("PELMOX_EXPECT_SECRET_STORE") == "1"; }

    void saveAndRestore()
    {
        TempDataHome home;
        // The password has non-ASCII characters to catch encoding losses, and "extra" is there to
        // show that a key the login does not need is kept. The ordered JSON type keeps the keys in
        // this order, which the text comparison below relies on.
        const ServerCredentials credentials(json::parse(
            "{\"username\":\"ana.maria\",\"password\":\"s3nh@-ç\",\"server_url\":\"tv.example\",\"extra\":[1]}"));
        QCoro::waitFor(CredentialsStore::save(credentials, PreferencesStore::instance()));

        const QString stored = *PreferencesStore::instance().readText(u"xtream_credentials"_s);
        if (m_expectStore) {
            // With a secret store only the password leaves the text; the other keys stay, in
            // order.
            QCOMPARE(stored, u"{\"username\":\"ana.maria\",\"server_url\":\"tv.example\",\"extra\":[1]}"_s);
            QVERIFY(!stored.contains(u"s3nh"_s));
        } else {
            // With no secret store the whole object is kept, password included, or the next start
            // could not sign in.
            QCOMPARE(stored, QString::fromUtf8(JsonText::compact(credentials.object())));
        }

        // a new process: the store is read from disk again
        PreferencesStore::resetInstanceForTests();
        const auto restored = QCoro::waitFor(CredentialsStore::restore(PreferencesStore::instance()));
        QVERIFY(restored);
        QCOMPARE(restored->password(), u"s3nh@-ç"_s);
        QCOMPARE(restored->username(), u"ana.maria"_s);

        QCoro::waitFor(CredentialsStore::remove(*restored, PreferencesStore::instance()));
        QVERIFY(!PreferencesStore::instance().readText(u"xtream_credentials"_s));
        const auto secret = QCoro::waitFor(SecretStore::readPassword(u"ana.maria"_s));
        // NotFound shows that the store answered and the entry is gone; without a store the same
        // question can only end in Unavailable.
        QCOMPARE(secret.status, m_expectStore ? SecretStore::Status::NotFound : SecretStore::Status::Unavailable);
    }

    // Saved credentials with no password in the text and none in the secret store restore to
    // nothing, but the text itself is not erased.
    void missingSecretMeansSignedOut()
    {
        TempDataHome home;
        PreferencesStore::instance().writeText(u"xtream_credentials"_s,
                                               u"{\"username\":\"nobody-saved-this\",\"server_url\":\"tv.example\"}"_s);
        const auto restored = QCoro::waitFor(CredentialsStore::restore(PreferencesStore::instance()));
        QVERIFY(!restored);
        QVERIFY(PreferencesStore::instance().readText(u"xtream_credentials"_s)); // left as it was
    }

    // A save whose keyring write answers after a sign-out (or a newer save) must not bring the old
    // account back.
    void lateKeyringAnswerDoesNotUndoALaterChange_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::addRow("signed out meanwhile") << true;
        QTest::addRow("another account saved meanwhile") << false;
    }
    void lateKeyringAnswerDoesNotUndoALaterChange()
    {
        QFETCH(bool, signOut);
        TempDataHome home;
        FakeKeyring keyring;
        PreferencesStore &store = PreferencesStore::instance();
        const ServerCredentials first(json::parse(R"({"username":"ana","password":"a","server_url":"tv.example"})"));
        const ServerCredentials second(json::parse(R"({"username":"bia","password":"b","server_url":"tv.example"})"));
        // This save is still waiting for the keyring when the next change is made, as no answer
        // has been given yet.
        CredentialsStore::saveInBackground(first, store);
        if (signOut)
            CredentialsStore::remove(first, store);
        else
            CredentialsStore::saveInBackground(second, store);
        // Unavailable is the answer that makes a save put the password in the preferences, so it
        // is the one that would expose an outdated save writing late.
        keyring.answer(SecretStore::Status::Unavailable);
        QTRY_COMPARE(keyring.pendingCalls(), 0);
        // An empty queue only tells that the keyring has answered; these 20 ms of event loop give
        // a wrong late write the time to happen before the check.
        QTest::qWait(20);
        const std::optional<QString> saved = store.readText(u"xtream_credentials"_s);
        if (signOut) {
            QVERIFY(!saved);
        } else {
            QVERIFY(saved);
            QVERIFY(saved->contains(u"bia"_s));
        }
    }

    // A sign-out whose secret store does not answer is not taken as done: the caller hears of it and
    // the console says so; the saved account is gone from the preferences all the same.
    void removalThatTheSecretStoreRefusesIsReported_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        QTest::addRow("removed") << int(SecretStore::Status::Ok) << true;
        // Nothing to remove counts as removed: the password is not in the store either way.
        QTest::addRow("nothing stored") << int(SecretStore::Status::NotFound) << true;
        QTest::addRow("secret store unavailable") << int(SecretStore::Status::Unavailable) << false;
    }
    void removalThatTheSecretStoreRefusesIsReported()
    {
        QFETCH(int, answer);
        QFETCH(bool, removed);
        TempDataHome home;
        FakeKeyring keyring;
        keyring.setStoredPassword(u"a"_s);
        PreferencesStore &store = PreferencesStore::instance();
        const ServerCredentials account(json::parse(R"({"username":"ana","password":"a","server_url":"tv.example"})"));
        store.writeText(u"xtream_credentials"_s, QString::fromUtf8(JsonText::compact(account.objectWithoutPassword())));
        // Has to be set before the removal starts. It also makes the test fail if the warning
        // never comes.
        if (!removed)
            QTest::ignoreMessage(QtWarningMsg, "the password could not be removed from the secret store");
        // The task is held, not awaited, because its answer comes from the next line: waiting here
        // first would leave nobody to give it.
        auto removal = CredentialsStore::remove(account, store);
        keyring.answer(SecretStore::Status(answer));
        QCOMPARE(QCoro::waitFor(std::move(removal)), removed);
        QVERIFY(!store.readText(u"xtream_credentials"_s));
    }

    // The server panel: choosing a reserve saves it as the address in use, keeps the old one as the
    // principal, and the reopened panel marks the reserve "em uso".
    void switchingToAReserveAddress()
    {
        TempDataHome home;
        const ServerCredentials credentials(json::parse(
            R"({"username":"demo","password":"demo","server_url":"127.0.0.1","server_port":"8080",)"
            R"("dns_list":[{"url":"localhost","port":"8080"},{"url":"127.0.0.2","port":"8080"}]})"));
        AppRoot::instance().setCredentials(credentials);
        ServerPanelController panel;
        panel.setScope(AppRoot::instance().scope());
        // The main address plus two from dns_list make three rows; row 0 is the main one.
        QCOMPARE(panel.addresses()->rowCount(), 3);
        QCOMPARE(panel.currentIndex(), 0);

        QSignalSpy switched(&AppRoot::instance(), &AppRoot::scopeChanged);
        panel.choose(1);
        // The scope changes only once the save is through, so the event loop has to run before the
        // saved text is read.
        QVERIFY(switched.wait(10000));
        QCOMPARE(switched.size(), 1);

        const json saved = json::parse(PreferencesStore::instance().readText(u"xtream_credentials"_s)->toStdString());
        QCOMPARE(saved["server_url"].get<std::string>(), "localhost");
        QCOMPARE(saved["server_url_principal"].get<std::string>(), "127.0.0.1");
        QCOMPARE(AppRoot::instance().scope()->credentials().baseUrl(), u"http://localhost:8080"_s);

        ServerPanelController reopened;
        reopened.setScope(AppRoot::instance().scope());
        // Still three rows: the old main address now comes from "server_url_principal", and
        // "localhost" is matched to its dns_list entry, row 1, instead of being listed twice.
        QCOMPARE(reopened.addresses()->rowCount(), 3);
        QCOMPARE(reopened.currentIndex(), 1);
        // and after a restart
        PreferencesStore::resetInstanceForTests();
        const auto restored = QCoro::waitFor(CredentialsStore::restore(PreferencesStore::instance()));
        QVERIFY(restored);
        QCOMPARE(restored->currentIndex(), 1);
        QCOMPARE(restored->password(), u"demo"_s);
        // AppRoot outlives this test, so the account is taken out of it again.
        AppRoot::instance().setCredentials(std::nullopt);
    }
};

// Creates a QCoreApplication: the waits above need an event loop but no display.
QTEST_GUILESS_MAIN(TestCredentialsStore)
#include "tst_credentials_store.moc"
