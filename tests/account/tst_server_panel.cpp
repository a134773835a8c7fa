// The server panel's switch: the address list it shows, a switch that outlives the panel, and a switch
// whose save fails.

#include "account/ServerAddressModel.h"
#include "account/ServerPanelController.h"
#include "core/AppRoot.h"
#include "storage/PreferencesStore.h"

#include "TempDataHome.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

ServerCredentials threeAddresses()
{
    return ServerCredentials(json::parse(
        R"({"username":"demo","password":"demo","server_url":"127.0.0.1","server_port":"8080",)"
        R"("dns_list":[{"url":"localhost","port":"8080"},{"url":"127.0.0.2","port":"8080"}]})"));
}

QString savedServerUrl()
{
    const std::optional<QString> text = PreferencesStore::instance().readText(u"xtream_credentials"_s);
    if (!text)
        return u"<none>"_s;
    return QString::fromStdString(json::parse(text->toStdString()).value("server_url", std::string()));
}

} // namespace

// Each test signs AppRoot in, hands its scope to a panel and then looks at the rows or calls
// choose(). A switch runs on after choose() returns, so its end is awaited through scopeChanged or
// changing(). The spies are created before choose() so that no signal is missed.
class TestServerPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, failed ones too, so that the next one does not
    // start with this account in the shared AppRoot.
    void cleanup() { AppRoot::instance().setCredentials(std::nullopt); }

    void addressRows_data()
    {
        QTest::addColumn<QByteArray>("credentials");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("inUse");
        QTest::addRow("three, main in use") << QByteArray(R"({"username":"a","server_url":"a.tv","dns_list":[{"url":"b.tv"},{"url":"c.tv"}]})")
                                            << QStringList{u"Principal"_s, u"Reserva 1"_s, u"Reserva 2"_s} << 0;
        // The address in use, b.tv, is also the dns_list entry, so it gives one row and not two:
        // a.tv is row 0 and b.tv row 1, the marked one.
        QTest::addRow("reserve in use") << QByteArray(R"({"username":"a","server_url":"b.tv","server_url_principal":"a.tv","dns_list":[{"url":"b.tv"}]})")
                                        << QStringList{u"Principal"_s, u"Reserva 1"_s} << 1;
        // An empty address gives no row at all, and -1 is what the search for a marked row starts
        // from.
        QTest::addRow("no address") << QByteArray(R"({"username":"a","server_url":""})") << QStringList{} << -1;
    }
    void addressRows()
    {
        QFETCH(QByteArray, credentials);
        QFETCH(QStringList, labels);
        QFETCH(int, inUse);
        AppRoot::instance().setCredentials(ServerCredentials(json::parse(credentials.toStdString())));
        ServerPanelController panel;
        ServerAddressModel *model = panel.addresses();
        // Attached while the model is still empty, so that it also checks the signals sent when
        // setScope fills the rows.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        panel.setScope(AppRoot::instance().scope());

        QCOMPARE(model->rowCount(), labels.size());
        QStringList shown;
        int marked = -1;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            shown << index.data(ServerAddressModel::LabelRole).toString();
            if (index.data(ServerAddressModel::InUseRole).toBool()) {
                QCOMPARE(marked, -1); // one row at most
                marked = row;
            }
        }
        QCOMPARE(shown, labels);
        QCOMPARE(marked, inUse);
        // QML delegates reach the value by this name, so renaming the role would break them
        // without a compile error.
        QCOMPARE(model->roleNames().value(ServerAddressModel::InUseRole), QByteArray("inUse"));
    }

    // Closing the panel while the new address is saved must not leave it saved but not in use.
    void switchCompletesAfterThePanelCloses()
    {
        TempDataHome home;
        AppRoot &root = AppRoot::instance();
        root.setCredentials(threeAddresses());
        QSignalSpy scopeChanged(&root, &AppRoot::scopeChanged);
        auto panel = std::make_unique<ServerPanelController>();
        panel->setScope(root.scope());
        QSignalSpy closeRequested(panel.get(), &ServerPanelController::closeRequested);

        // Returns with the save still under way, which is why changing() is true on the next line.
        panel->choose(1);
        QVERIFY(panel->changing());
        panel->choose(2); // ignored while the first switch runs
        panel.reset();    // the user closed the panel

        QVERIFY(scopeChanged.wait(10000));
        QCOMPARE(scopeChanged.size(), 1);
        // Row 1 won: had the second choice been taken, this would be 127.0.0.2. Both the scope and
        // the saved text are checked, since the switch must reach the two of them.
        QCOMPARE(root.scope()->credentials().baseUrl(), u"http://localhost:8080"_s);
        QCOMPARE(savedServerUrl(), u"localhost"_s);
        // The spy keeps its count after the panel is gone; a panel destroyed before the switch
        // ended has asked for nothing.
        QCOMPARE(closeRequested.size(), 0);
    }

    // The counterpart of the test above: a panel that is still there when the switch ends asks to
    // be closed, once, and shows no error.
    void switchWithThePanelOpenClosesIt()
    {
        TempDataHome home;
        AppRoot &root = AppRoot::instance();
        root.setCredentials(threeAddresses());
        ServerPanelController panel;
        panel.setScope(root.scope());
        QSignalSpy closeRequested(&panel, &ServerPanelController::closeRequested);
        QSignalSpy scopeChanged(&root, &AppRoot::scopeChanged);
        panel.choose(2);
        QVERIFY(scopeChanged.wait(10000));
        QCOMPARE(closeRequested.size(), 1);
        QCOMPARE(root.scope()->credentials().currentLabel(), u"Reserva 2"_s);
        QVERIFY(panel.error().isEmpty());
    }

    // The order matters here: the old account is written while writes still work, the switch then
    // fails, and writes are allowed again before the store is used further.
    void failedSaveKeepsTheOldAddress()
    {
        TempDataHome home;
        AppRoot &root = AppRoot::instance();
        PreferencesStore &store = PreferencesStore::instance();
        root.setCredentials(threeAddresses());
        // Puts the old address in the preferences, as setCredentials alone is not relied on to
        // save it; the last comparison needs it there.
        store.writeText(u"xtream_credentials"_s, QString::fromUtf8(threeAddresses().object().dump()));
        ServerPanelController panel;
        panel.setScope(root.scope());
        QSignalSpy scopeChanged(&root, &AppRoot::scopeChanged);
        QSignalSpy closeRequested(&panel, &ServerPanelController::closeRequested);
        QSignalSpy changing(&panel, &ServerPanelController::changingChanged);

        store.interruptWritesBeforeCommitForTests(true);
        panel.choose(1);
        // No scopeChanged comes from a failed switch, so the end of changing() is the thing to
        // wait for.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.changing(), 10000);
        store.interruptWritesBeforeCommitForTests(false);

        QCOMPARE(panel.error(), u"Não foi possível salvar"_s);
        QCOMPARE(scopeChanged.size(), 0);
        QCOMPARE(closeRequested.size(), 0);
        QCOMPARE(root.scope()->credentials().baseUrl(), u"http://127.0.0.1:8080"_s);
        // The next write of any key must not store the address that failed.
        QVERIFY(store.writeText(u"outra"_s, u"x"_s));
        // Forces a read from disk, where an address left over in memory cannot hide. `store` was
        // taken before this reset, so the lines below go through instance() again.
        PreferencesStore::resetInstanceForTests();
        QCOMPARE(savedServerUrl(), u"127.0.0.1"_s);

        // A new try clears the message.
        panel.choose(1);
        // Checked before the wait: the message goes as soon as the new try starts, not when it
        // succeeds.
        QVERIFY(panel.error().isEmpty());
        QVERIFY(scopeChanged.wait(10000));
    }
};

QTEST_GUILESS_MAIN(TestServerPanel)
#include "tst_server_panel.moc"
