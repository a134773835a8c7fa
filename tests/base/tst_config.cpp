#include "base/Config.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What counts as a configured backend: anything else leaves the program without one, so the login
    // screen offers the user's own server instead of a sign-in that can never work.
    void backendUrl_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("used");
        QTest::addRow("none") << QString() << QString();
        QTest::addRow("without /api") << u"http://127.0.0.1:8080"_s << u"http://127.0.0.1:8080/api"_s;
        QTest::addRow("trailing slashes") << u" https://api.example/api// "_s << u"https://api.example/api"_s;
        QTest::addRow("placeholder that never resolves") << u"https://backend.pelmox.invalid/api"_s << QString();
        QTest::addRow("not http") << u"ftp://api.example"_s << QString();
        QTest::addRow("no host") << u"http:///api"_s << QString();
        QTest::addRow("not a URL") << u"localhost:8080"_s << QString();
    }
    void backendUrl()
    {
        QFETCH(QString, given);
        QFETCH(QString, used);
        QCOMPARE(Config::usableBackendUrl(given), used);
        qputenv("PELMOX_BACKEND_URL", given.toUtf8());
        const Config config = Config::fromEnvironment();
        QCOMPARE(config.backendUrl, used);
        QCOMPARE(config.hasBackend(), !used.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
