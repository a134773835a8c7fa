/*
 * Fills a PreferencesStore, runs preloadStartupValues on it and checks the credentials it returns
 * and the values the SkipIntroSetting and ParentalLock singletons then hold. Two tests go on to
 * AppRoot, where a saved account without a password waits for an answer that FakeKeyring gives on
 * command. The settings, the store and AppRoot are shared by the whole process, so init() resets
 * the two settings, and the storage tests create a TempDataHome before they touch the store. The
 * window test stands apart and only checks geometry.
 */
#include "core/AppRoot.h"
#include "core/StartupPreload.h"
#include "core/WindowShaper.h"
#include "settings/ParentalLock.h"
#include "settings/SkipIntroSetting.h"
#include "storage/PreferencesStore.h"

#include "FakeKeyring.h"
#include "TempDataHome.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row too. Without it the 90 left by one skipIntroSeconds
    // row would still be there for the next, which expects 30.
    void init()
    {
        SkipIntroSetting::instance().apply(SkipIntroSetting::defaultSeconds);
        ParentalLock::instance().resetForTests();
    }

    void noPreferencesFile()
    {
        TempDataHome home;
        const auto credentials = preloadStartupValues(PreferencesStore::instance());
        QVERIFY(!credentials);
        // A literal, so the check does not move along with defaultSeconds.
        QCOMPARE(SkipIntroSetting::instance().seconds(), 30);
        QVERIFY(ParentalLock::instance().isDefaultPin());
    }

    // The first two rows are valid JSON but not objects, and the third stops before its value, so
    // parsing alone does not catch them all.
    void brokenCredentialsMeanSignedOut_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addRow("array") << u"[{\"username\":\"a\"}]"_s;
        QTest::addRow("bare string") << u"\"abc\""_s;
        QTest::addRow("broken json") << u"{\"username\":\"a\",\"password\":"_s;
        QTest::addRow("empty") << QString();
    }
    void brokenCredentialsMeanSignedOut()
    {
        QFETCH(QString, stored);
        TempDataHome home;
        PreferencesStore::instance().writeText(u"xtream_credentials"_s, stored);
        PreferencesStore::resetInstanceForTests(); // as a fresh start would read it
        QVERIFY(!preloadStartupValues(PreferencesStore::instance()));
        // Preloading must leave the unusable text in the store exactly as it was, neither deleted
        // nor rewritten.
        QCOMPARE(PreferencesStore::instance().readText(u"xtream_credentials"_s), stored);
    }

    void credentialsWithPasswordAreUsedAsTheyAre()
    {
        TempDataHome home;
        PreferencesStore::instance().writeText(
            u"xtream_credentials"_s, u"{\"username\":\"ana\",\"password\":\"p\",\"server_url\":\"tv.example\"}"_s);
        const auto credentials = preloadStartupValues(PreferencesStore::instance());
        QVERIFY(credentials);
        QCOMPARE(credentials->baseUrl(), u"http://tv.example"_s);
    }

    // The window shows at once; the saved account waits for the keyring however long it takes (an
    // unlock prompt may be open), and only its answer decides between signed in and the login screen.
    void savedAccountWaitsForTheKeyring_data()
    {
        QTest::addColumn<SecretStore::Status>("answer");
        QTest::addColumn<bool>("passwordThere");
        QTest::addColumn<bool>("signedIn");
        QTest::addRow("unlocked") << SecretStore::Status::Ok << true << true;
        QTest::addRow("no password there") << SecretStore::Status::Ok << false << false;
        // The password is there, but the Unavailable status decides: the account stays signed out.
        QTest::addRow("no store") << SecretStore::Status::Unavailable << true << false;
    }
    void savedAccountWaitsForTheKeyring()
    {
        QFETCH(SecretStore::Status, answer);
        QFETCH(bool, passwordThere);
        QFETCH(bool, signedIn);
        TempDataHome home;
        FakeKeyring keyring;
        if (passwordThere)
            keyring.setStoredPassword(u"p"_s);
        PreferencesStore::instance().writeText(u"xtream_credentials"_s,
                                               u"{\"username\":\"ana\",\"server_url\":\"tv.example\"}"_s);
        const auto saved = preloadStartupValues(PreferencesStore::instance());
        // A record without a password still counts as a saved account; only the broken ones give
        // nothing.
        QVERIFY(saved);
        AppRoot &root = AppRoot::instance();
        root.restoreSavedAccount(*saved);
        // Runs the event loop for 50 ms, so that a decision taken before the keyring answers would
        // show in the next two checks.
        QTest::qWait(50);
        QVERIFY(root.restoring());
        QVERIFY(!root.signedIn());

        keyring.answer(answer);
        QTRY_VERIFY(!root.restoring());
        QCOMPARE(root.signedIn(), signedIn);
        if (signedIn)
            QCOMPARE(root.scope()->credentials().password(), u"p"_s);
        // AppRoot outlives the row; the next one starts by expecting to be signed out.
        root.setCredentials(std::nullopt);
    }

    void givingUpOnTheKeyringIgnoresItsLateAnswer()
    {
        TempDataHome home;
        FakeKeyring keyring;
        keyring.setStoredPassword(u"p"_s);
        AppRoot &root = AppRoot::instance();
        root.restoreSavedAccount(ServerCredentials(nlohmann::ordered_json::parse(R"({"username":"ana"})")));
        QVERIFY(root.restoring());
        root.stopRestoring();
        QVERIFY(!root.restoring());
        keyring.answer(SecretStore::Status::Ok);
        // The late answer has to be delivered before the final check means anything; the 20 ms
        // after it leave time for work still queued in the event loop.
        QTRY_COMPARE(keyring.pendingCalls(), 0);
        QTest::qWait(20);
        QVERIFY(!root.signedIn());
    }

    void skipIntroSeconds_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // A value that is not allowed falls back to 30, while 0 is kept as a value of its own.
        QTest::addRow("20 is not allowed") << QVariant(20) << 30;
        QTest::addRow("45") << QVariant(45) << 45;
        QTest::addRow("0 turns it off") << QVariant(0) << 0;
        QTest::addRow("90") << QVariant(90) << 90;
        QTest::addRow("text is ignored") << QVariant(u"45"_s) << 30;
    }
    void skipIntroSeconds()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        TempDataHome home;
        // The variant's type picks the write call, so 45 as a number gives 45 but "45" as text
        // leaves 30.
        if (stored.typeId() == QMetaType::Int)
            PreferencesStore::instance().writeInt(u"pular_intro_segundos"_s, stored.toInt());
        else
            PreferencesStore::instance().writeText(u"pular_intro_segundos"_s, stored.toString());
        preloadStartupValues(PreferencesStore::instance());
        QCOMPARE(SkipIntroSetting::instance().seconds(), expected);
    }

    void adultPin_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addRow("blank keeps the default") << u"    "_s << QString();
        QTest::addRow("digits are trimmed") << u"  1234  "_s << u"1234"_s;
        // A SHA-256 digest is 32 bytes; anything else is a damaged record (the default PIN applies).
        const QString record = u"pbkdf2-sha256$1$c2FsdA==$"_s + QString::fromLatin1(QByteArray(32, 'd').toBase64());
        // The record must come back unchanged, unlike the padded digits above.
        QTest::addRow("digest record") << record << record;
    }
    void adultPin()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TempDataHome home;
        PreferencesStore::instance().writeText(u"pin_adulto"_s, stored);
        preloadStartupValues(PreferencesStore::instance());
        QCOMPARE(ParentalLock::instance().storedPinForm(), expected);
    }

    void windowIsCentredOnTheDisplayUnderThePointer_data()
    {
        using D = WindowShaper::Display;
        QTest::addColumn<QList<D>>("displays");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("expected");
        // The first display loses 27 pixels at its top: 1080 - 27 = 1053 visible rows.
        const QList<D> two{{QRect(0, 27, 1920, 1053), QSize(1920, 1080)}, {QRect(1920, 0, 2560, 1440), QSize(2560, 1440)}};
        // For a 1366 x 800 window this is x = 1920 + 597 = 2517 and y = 320.
        QTest::addRow("pointer on the second") << two << QPoint(2500, 700) << QPoint(1920 + (2560 - 1366) / 2, (1440 - 800) / 2);
        // The pointer's y of 10 is above the visible area, which starts at 27. Centring gives
        // (1920 - 1366) / 2 = 277, and (1053 - 800) / 2 rounds down to 126.
        QTest::addRow("pointer on the first, under its panel") << two << QPoint(10, 10) << QPoint(277, 27 + 126);
        QTest::addRow("pointer nowhere: primary") << two << QPoint(-50, -50) << QPoint(277, 27 + 126);
        QTest::addRow("no visible-area size: full size")
            << QList<D>{{QRect(), QSize(1600, 1000)}} << QPoint(5, 5) << QPoint(117, 100);
    }
    void windowIsCentredOnTheDisplayUnderThePointer()
    {
        QFETCH(QList<WindowShaper::Display>, displays);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, expected);
        // The 0 is the index of the primary display, used when no display contains the pointer.
        QCOMPARE(WindowShaper::centredPosition(displays, 0, pointer, WindowShaper::initialSize), expected);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
