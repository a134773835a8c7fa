#include "playback/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

/// Stands in for the desktop's screen saver on a private session bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;

public Q_SLOTS:
    Q_SCRIPTABLE uint Inhibit(const QString &application, const QString &reason)
    {
        calls << u"Inhibit %1 / %2"_s.arg(application, reason);
        return 41;
    }
    Q_SCRIPTABLE void UnInhibit(uint cookie) { calls << u"UnInhibit %1"_s.arg(cookie); }
};

class TestScreenSaver : public QObject
{
    Q_OBJECT

    FakeScreenSaver m_service;

private Q_SLOTS:
    void initTestCase()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus (run inside dbus-run-session)");
        QVERIFY(bus.registerService(u"org.pelmox.TestScreenSaver"_s));
        QVERIFY(bus.registerObject(u"/org/freedesktop/ScreenSaver"_s, &m_service, QDBusConnection::ExportScriptableSlots));
    }

    void holdsWhileAnyHolderPlays()
    {
        ScreenSaverInhibitor &inhibitor = ScreenSaverInhibitor::instance();
        inhibitor.setServiceName(u"org.pelmox.TestScreenSaver"_s);
        int a = 0, b = 0;
        inhibitor.setHeld(&a, true);
        inhibitor.setHeld(&b, true);
        QTRY_COMPARE(m_service.calls, QStringList{u"Inhibit Pelmox / Reproduzindo vídeo"_s});
        QTRY_VERIFY(!inhibitor.requestInFlightForTests());
        inhibitor.setHeld(&a, false);
        QVERIFY(!inhibitor.requestInFlightForTests()); // nothing was asked of the service
        QCOMPARE(m_service.calls.size(), 1);
        inhibitor.setHeld(&b, false);
        QTRY_COMPARE(m_service.calls.size(), 2);
        QCOMPARE(m_service.calls.last(), u"UnInhibit 41"_s);

        // Quick play/pause/play while a request is on its way ends in the last wanted state.
        m_service.calls.clear();
        inhibitor.setHeld(&a, true);
        inhibitor.setHeld(&a, false);
        inhibitor.setHeld(&a, true);
        QTRY_VERIFY(!m_service.calls.isEmpty());
        QTRY_VERIFY(!inhibitor.requestInFlightForTests()); // every answer is in
        QCOMPARE(m_service.calls.last(), u"Inhibit Pelmox / Reproduzindo vídeo"_s);
        inhibitor.setHeld(&a, false);
        QTRY_COMPARE(m_service.calls.last(), u"UnInhibit 41"_s);
    }

    void missingServiceIsIgnored()
    {
        // Nothing is reported (any warning fails the test), and once a service answers again the
        // inhibitor works as before: the failed call left nothing stuck.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        ScreenSaverInhibitor &inhibitor = ScreenSaverInhibitor::instance();
        inhibitor.setServiceName(u"org.pelmox.NobodyHome"_s);
        int a = 0;
        inhibitor.setHeld(&a, true);
        QVERIFY(inhibitor.isInhibiting());
        QTRY_VERIFY(!inhibitor.requestInFlightForTests()); // the failure is in
        inhibitor.setHeld(&a, false);
        QVERIFY(!inhibitor.isInhibiting());
        QTRY_VERIFY(!inhibitor.requestInFlightForTests());

        m_service.calls.clear();
        inhibitor.setServiceName(u"org.pelmox.TestScreenSaver"_s);
        inhibitor.setHeld(&a, true);
        QTRY_COMPARE(m_service.calls, QStringList{u"Inhibit Pelmox / Reproduzindo vídeo"_s});
        inhibitor.setHeld(&a, false);
        QTRY_COMPARE(m_service.calls.last(), u"UnInhibit 41"_s);
    }
};

QTEST_GUILESS_MAIN(TestScreenSaver)
#include "tst_screen_saver.moc"
