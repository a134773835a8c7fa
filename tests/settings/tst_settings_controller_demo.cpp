// The settings page's rules without a window: value lines, chips, account data from the demo server,
// the PIN messages, the history clearing and a connection test that outlives the page.

#include "library/ProgressStore.h"
#include "settings/ParentalLock.h"
#include "settings/SettingsController.h"
#include "settings/SkipIntroSetting.h"
#include "storage/PreferencesStore.h"

#include "DemoControl.h"
#include "DemoServerInProcess.h"
#include "TempDataHome.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Checks the settings controller through its public calls, models and signals, using an in-process
// demo server and a fresh data home for each test. A test sets up the stores it needs, builds a
// controller, usually gives it a scope and then reads back texts and model rows. The progress,
// preferences, PIN and skip-intro objects are process-wide singletons, so a controller and the
// test see the same state and the set-up has to put it back. Answers from the network arrive
// through the event loop, which is why those checks poll instead of comparing at once.
QStringList column(const QAbstractItemModel *model, int role)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, 0).data(role).toString();
    return values;
}

// The section enumerator is used directly as the row in the sections model, so the enum order and
// the row order have to stay the same.
QString menuValue(const SettingsController &c, SettingsController::Section section)
{
    return c.sections()->index(section, 0).data(SettingsSectionModel::ValueRole).toString();
}

// Joining the labels lets one comparison check both the choice and its uniqueness: two chosen
// chips would give "30s,45s", and no chosen chip gives an empty string.
QString chosenLabels(const ChoiceChipModel *model)
{
    QStringList chosen;
    for (const ChoiceChipModel::Choice &c : model->choices()) {
        if (c.chosen)
            chosen << c.label;
    }
    return chosen.join(u',');
}

// The id goes into the key, the title and the address, so different ids make separate entries.
// Position 600 of 6000 counts as in progress, which the tile and menu counts rely on.
void recordMovie(const QString &id)
{
    ProgressStore::instance().recordProgress(u"filmes:"_s + id, u"Filme "_s + id, u"http://x/"_s + id, 600, 6000);
}

// Title and series id stay the same for every call while the key depends on the episode id.
// Recording episodes 1 and 2 therefore gives two entries of one series, and the history tiles
// count them as 2, not as 1.
void recordEpisode(const QString &id)
{
    ProgressStore::instance().recordProgress(ProgressStore::episodeKey(id), u"Série"_s, u"http://x/e"_s + id, 600,
                                             3000, std::nullopt, u"7"_s, u"T1 E"_s + id);
}

} // namespace

// The server runs for the whole test run, while the data home lasts for one test or one data row.
// Expected texts are the Portuguese strings of the interface, so a change of wording there has to
// be repeated here.
class TestSettingsController : public QObject
{
    Q_OBJECT

    DemoServerInProcess m_server;
    // Held by pointer so that cleanup can destroy one home and init can build the next within the
    // same test object.
    std::unique_ptr<TempDataHome> m_home;

private Q_SLOTS:
    // Qt Test runs no test function when initTestCase fails, so a server that does not start gives
    // one clear message instead of a failure in each test.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    // Runs before each test function and each data row. Server faults, stored files, PIN and
    // skip-intro value would otherwise carry over from the row before.
    void init()
    {
        DemoControl::reset(m_server.providerUrl());
        m_home = std::make_unique<TempDataHome>();
        // The singletons outlive the data home, so a new home alone does not undo a PIN or an
        // intro length that an earlier test left in memory.
        ParentalLock::instance().resetForTests();
        SkipIntroSetting::instance().apply(SkipIntroSetting::defaultSeconds);
    }
    void cleanup() { m_home.reset(); }

    // The testers are attached first and the models changed afterwards, so the change signals are
    // checked as well as the resting state.
    void modelsAreSound()
    {
        AppScope scope(DemoControl::credentials(m_server.port()));
        SettingsController controller;
        controller.setScope(&scope);
        // In QtTest mode a broken model rule is reported as a failure of the running test. The
        // testers are declared after the controller and so are destroyed before the models they
        // watch.
        QAbstractItemModelTester sections(controller.sections(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester skip(controller.skipChoices(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester servers(controller.serverChoices(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester tiles(controller.historyTiles(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        controller.chooseSkipIntro(60);
        recordMovie(u"1"_s);
        // The movie was recorded after the controller had been given its scope. Showing the page
        // makes it read the entries again, which the "1 em andamento" below depends on.
        controller.setPageVisible(true);

        // Titles and value lines are compared as whole lists, so a missing, extra or reordered
        // section fails too.
        QCOMPARE(column(controller.sections(), SettingsSectionModel::TitleRole),
                 (QStringList{u"Conta"_s, u"Pular Intro"_s, u"Adulto"_s, u"Rede"_s, u"Histórico"_s}));
        QCOMPARE(column(controller.sections(), SettingsSectionModel::ValueRole),
                 (QStringList{u"demo"_s, u"60s"_s, u"PIN padrão"_s, u"Teste e servidor"_s, u"1 em andamento"_s}));
    }

    void skipIntroChoice()
    {
        // Applied before the controller exists, so the checks below show that a new controller
        // takes over the present value and not just later changes.
        SkipIntroSetting::instance().apply(0); // as start-up does with a stored 0
        SettingsController controller;
        QCOMPARE(menuValue(controller, SettingsController::Reproducao), u"Desativado"_s);
        // Zero seconds has a chip of its own with a word for a label; the other values are shown
        // as the number followed by "s".
        QCOMPARE(column(controller.skipChoices(), ChoiceChipModel::LabelRole),
                 (QStringList{u"Desativado"_s, u"30s"_s, u"45s"_s, u"60s"_s, u"90s"_s}));
        QCOMPARE(chosenLabels(controller.skipChoices()), u"Desativado"_s);

        // One choice has to reach four places: the shared setting, the stored preference, the
        // chosen chip and the menu line. The checks below take them in that order.
        controller.chooseSkipIntro(45);
        QCOMPARE(SkipIntroSetting::instance().seconds(), 45);
        // The stored value is compared as an optional, so a missing key fails here instead of
        // being read as some default number.
        QCOMPARE(PreferencesStore::instance().readInt(u"pular_intro_segundos"_s), std::optional<qint64>(45));
        QCOMPARE(chosenLabels(controller.skipChoices()), u"45s"_s);
        QCOMPARE(menuValue(controller, SettingsController::Reproducao), u"45s"_s);
    }

    // The labels come from the position in the list: the main address first, then the reserves
    // counted from 1. The last row gives an address that matches no entry, and the main one is
    // then shown as chosen.
    void serverChips_data()
    {
        QTest::addColumn<QString>("inUse"); // server_url of the credentials
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("connection");
        const QStringList three{u"Principal"_s, u"Reserva 1"_s, u"Reserva 2"_s};
        QTest::addRow("main address in use") << u"main.example"_s << three << u"Principal"_s << u"Principal"_s;
        QTest::addRow("second reserve in use") << u"r2.example"_s << three << u"Reserva 2"_s << u"Reserva 2"_s;
        QTest::addRow("address in use not listed") << QString() << three << u"Principal"_s << u"Principal"_s;
    }
    void serverChips()
    {
        QFETCH(QString, inUse);
        QFETCH(QStringList, labels);
        QFETCH(QString, chosen);
        QFETCH(QString, connection);
        // Starts from valid demo credentials and replaces just the address fields, so that login
        // data and the remaining fields stay usable.
        nlohmann::ordered_json object = DemoControl::credentials(m_server.port()).object();
        object["server_url_principal"] = "main.example";
        object["server_port_principal"] = "80";
        object["server_url"] = inUse.toStdString();
        object["server_port"] = "80";
        // A braced list whose items are all pairs starting with a string becomes a JSON object, so
        // this builds an array of two objects, each with a url and a port.
        object["dns_list"] = nlohmann::ordered_json::array(
            {{{"url", "r1.example"}, {"port", "80"}}, {{"url", "r2.example"}, {"port", "80"}}});
        AppScope scope{ServerCredentials(object)};
        SettingsController controller;
        controller.setScope(&scope);

        // Chip and connection label are checked apart, because the page shows the address in use
        // in both places and they must agree.
        QCOMPARE(column(controller.serverChoices(), ChoiceChipModel::LabelRole), labels);
        QCOMPARE(chosenLabels(controller.serverChoices()), chosen);
        QCOMPARE(controller.connectionLabel(), connection);
    }

    // Choosing another address saves it and hands the new credentials on; the one in use does nothing.
    void chooseServerSavesAndHandsOn()
    {
        AppScope scope(DemoControl::credentials(m_server.port()).withAddress({u"127.0.0.1"_s, QString::number(m_server.port())}));
        nlohmann::ordered_json object = scope.credentials().object();
        object["dns_list"] = nlohmann::ordered_json::array({{{"url", "127.0.0.2"}, {"port", std::to_string(m_server.port())}}});
        AppScope withReserve{ServerCredentials(object)};
        SettingsController controller;
        controller.setScope(&withReserve);
        // The spy is connected before the first choice, so it would also catch a signal sent for
        // the address already in use.
        QSignalSpy chosen(&controller, &SettingsController::credentialsChosen);

        controller.chooseServer(0);
        // Lets the event loop run for 50 ms before counting. Comparing at once would miss a signal
        // that is sent later and the check would pass for the wrong reason.
        QTest::qWait(50);
        QCOMPARE(chosen.size(), 0);

        controller.chooseServer(1);
        // The signal may come after the call has returned, so the count is polled. It must have
        // arrived before its argument is read below, as first() on an empty list is not allowed.
        QTRY_COMPARE(chosen.size(), 1);
        const auto changed = chosen.first().first().value<ServerCredentials>();
        QCOMPARE(changed.currentLabel(), u"Reserva 1"_s);
        // Looks for the new address in the stored text, which shows that the choice was written to
        // the preferences and not just handed on by the signal.
        QVERIFY(PreferencesStore::instance().readText(u"xtream_credentials"_s).value_or(QString()).contains(u"127.0.0.2"_s));
    }

    // The user name selects the kind of account on the demo server. A trial counts as good, an
    // expired account still has a date, and a failed query gives a plain tone with no date.
    void accountData_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("status");
        QTest::addColumn<SettingsController::Tone>("tone");
        QTest::addColumn<bool>("hasExpiry");
        QTest::addRow("active account") << u"demo"_s << false << u"Ativa"_s << SettingsController::Tone::Good << true;
        QTest::addRow("trial account") << u"teste"_s << false << u"Teste"_s << SettingsController::Tone::Good << true;
        QTest::addRow("expired account") << u"vencido"_s << false << u"Vencida"_s << SettingsController::Tone::Bad << true;
        QTest::addRow("query fails") << u"demo"_s << true << u"Não foi possível consultar"_s
                                     << SettingsController::Tone::Plain << false;
    }
    void accountData()
    {
        QFETCH(QString, user);
        QFETCH(bool, fails);
        QFETCH(QString, status);
        QFETCH(SettingsController::Tone, tone);
        QFETCH(bool, hasExpiry);
        // The fault has to be in place before the scope is set, because setting the scope starts
        // the account query.
        if (fails) {
            QVERIFY(DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/player_api.php"_s},
                                                                              {u"action"_s, QString()},
                                                                              {u"fault"_s, u"status"_s},
                                                                              {u"status"_s, 500}}));
        }
        AppScope scope(DemoControl::credentials(m_server.port(), user));
        SettingsController controller;
        // Until an answer arrives the text is a placeholder. Checking it first proves that the
        // status seen later came from the query.
        QCOMPARE(controller.statusText(), u"…"_s);
        controller.setScope(&scope);
        QTRY_COMPARE_WITH_TIMEOUT(controller.statusText(), status, 20000);
        QCOMPARE(controller.statusTone(), tone);
        // Two digits, two digits and four digits with slashes, as in 31/12/2030. The pattern
        // checks the form alone, so it does not depend on the date the server gives. After a
        // failed query the expiry keeps its placeholder while the status changes.
        if (hasExpiry)
            QVERIFY2(QRegularExpression(u"^\\d\\d/\\d\\d/\\d{4}$"_s).match(controller.expiryText()).hasMatch(),
                     qPrintable(controller.expiryText()));
        else
            QCOMPARE(controller.expiryText(), u"…"_s);
        QCOMPARE(controller.username(), user);
        // Five upper-case hex pairs with a colon and one without, so six pairs in all. This holds
        // in the failing row too, so the value does not depend on the server's answer.
        QVERIFY(QRegularExpression(u"^([0-9A-F]{2}:){5}[0-9A-F]{2}$"_s).match(controller.macText()).hasMatch());
    }

    // The steps build on each other: the PIN set in the middle is the one that the reset at the
    // end has to present.
    void pinMessages()
    {
        SettingsController controller;
        QSignalSpy cleared(&controller, &SettingsController::pinFieldsCleared);

        // A wrong current PIN gives an error and no pinFieldsCleared signal, so the typed fields
        // stay as they are.
        controller.changePin(u"0000"_s, u"1234"_s, u"1234"_s);
        QCOMPARE(controller.pinMessage(), u"PIN atual incorreto"_s);
        QVERIFY(controller.pinMessageIsError());
        QCOMPARE(cleared.size(), 0);
        controller.clearPinMessage(); // typing in a field
        QCOMPARE(controller.pinMessage(), QString());

        // The fields are emptied before the message is set, so the emptying does not erase it.
        connect(&controller, &SettingsController::pinFieldsCleared, &controller, &SettingsController::clearPinMessage);
        // With the connection above, a message set before the signal would be wiped by
        // clearPinMessage and the next comparison would find an empty text.
        controller.changePin(u"4862"_s, u"1234"_s, u"1234"_s);
        QCOMPARE(controller.pinMessage(), u"PIN atualizado."_s);
        QVERIFY(!controller.pinMessageIsError());
        // The spy has been listening since the start, so a count of 1 also shows that the refused
        // attempt sent nothing.
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(menuValue(controller, SettingsController::Adulto), u"PIN próprio"_s);

        // The message belongs to the PIN section, so leaving that section drops it even though no
        // field was edited.
        controller.setSection(SettingsController::Rede); // another section clears it too
        QCOMPARE(controller.pinMessage(), QString());
        // The reset asks for the PIN in force, which is now 1234. After it the menu line goes back
        // from own PIN to default.
        controller.resetPin(u"1234"_s);
        QCOMPARE(controller.pinMessage(), u"Restaurado pro padrão."_s);
        QCOMPARE(menuValue(controller, SettingsController::Adulto), u"PIN padrão"_s);
    }

    // A PIN that could not be saved is not reported as saved, and the old one stays in force, in
    // memory and for the next write of another key.
    void pinThatCannotBeSavedKeepsTheOldOne_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addRow("change") << false;
        QTest::addRow("reset to the default") << true;
    }
    void pinThatCannotBeSavedKeepsTheOldOne()
    {
        QFETCH(bool, reset);
        PreferencesStore &preferences = PreferencesStore::instance();
        SettingsController controller;
        // An own PIN is saved first, so that a refused reset can be told from a successful one:
        // with the default still in force both would look the same.
        controller.changePin(u"4862"_s, u"1357"_s, u"1357"_s);
        QCOMPARE(controller.pinMessage(), u"PIN atualizado."_s);
        const std::optional<QString> saved = preferences.readText(ParentalLock::preferencesKey.toString());
        QVERIFY(saved);

        preferences.interruptWritesBeforeCommitForTests(true); // the disk refuses the write
        // Created after the first, successful change, whose signal would otherwise be counted and
        // break the expected zero.
        QSignalSpy cleared(&controller, &SettingsController::pinFieldsCleared);
        if (reset)
            controller.resetPin(u"1357"_s);
        else
            controller.changePin(u"1357"_s, u"2468"_s, u"2468"_s);
        // Switched off again before the checks, since the write of the intro length further down
        // has to succeed.
        preferences.interruptWritesBeforeCommitForTests(false);

        QCOMPARE(controller.pinMessage(), u"Não foi possível salvar"_s);
        QVERIFY(controller.pinMessageIsError());
        QCOMPARE(cleared.size(), 0);
        QVERIFY(ParentalLock::instance().isPinCorrect(u"1357"_s));
        // Tests the PIN that the refused action would have brought in: the default for a reset,
        // 2468 for a change. Together with the line before, it shows that the lock in memory did
        // not move.
        QVERIFY(!ParentalLock::instance().isPinCorrect(reset ? u"4862"_s : u"2468"_s));
        QCOMPARE(menuValue(controller, SettingsController::Adulto), u"PIN próprio"_s);
        QCOMPARE(preferences.readText(ParentalLock::preferencesKey.toString()), saved);
        // Saving another key writes the file. Had the refused PIN stayed in the store's memory, it
        // would reach the disk with this write.
        QVERIFY(preferences.writeInt(SkipIntroSetting::preferencesKey.toString(), 30)); // writes the file
        // A second store on the same path reads what is on disk, independent of what the singleton
        // holds in memory.
        PreferencesStore reread(preferences.filePath());
        QCOMPARE(reread.readText(ParentalLock::preferencesKey.toString()), saved);
    }

    // Clearing takes two steps: clearPrompt settles which entries are meant and returns the
    // question, and confirmClear removes those entries. The test follows the tile texts through
    // both.
    void clearingHistory()
    {
        recordEpisode(u"1"_s);
        recordEpisode(u"2"_s);
        AppScope scope(DemoControl::credentials(m_server.port()));
        SettingsController controller;
        controller.setScope(&scope);
        // The same model pointer is used to the end, so the controller has to update this model in
        // place and must not replace it.
        const HistoryTileModel *tiles = controller.historyTiles();
        // Tile 1 stands for movies, tile 2 for episodes and tile 3 for the whole history. With two
        // episodes recorded, the movie tile has nothing to clear.
        QCOMPARE(tiles->at(1).subtitle, u"Nada pra limpar"_s);
        QCOMPARE(tiles->at(2).subtitle, u"2 em andamento"_s);

        QCOMPARE(controller.clearPrompt(HistoryTileModel::ClearMovies), QString()); // nothing to clear: no dialog
        QCOMPARE(controller.clearPrompt(HistoryTileModel::ClearAll), u"Deseja remover 2 em andamento? Esta ação não pode ser desfeita."_s);
        recordMovie(u"9"_s); // arrives while the dialog is open: not part of what was confirmed
        controller.confirmClear(HistoryTileModel::ClearAll);

        // Two episodes were there at the prompt and one movie came later. Clearing removes the
        // two, so 2 + 1 - 2 leaves one entry, the movie.
        QCOMPARE(ProgressStore::instance().progressMap().size(), 1);
        QVERIFY(controller.justCleared() == HistoryTileModel::ClearAll);
        QCOMPARE(tiles->at(3).title, u"Histórico limpo!"_s);
        QCOMPARE(tiles->at(2).subtitle, u"Nada pra limpar"_s);

        // A new prompt is needed first, because it is what takes in the movie that the earlier
        // confirmation left alone.
        controller.clearPrompt(HistoryTileModel::ClearMovies);
        controller.confirmClear(HistoryTileModel::ClearMovies);
        QCOMPARE(tiles->at(1).title, u"Histórico de filmes limpo!"_s);
        QCOMPARE(tiles->at(1).subtitle, u"Nada pra limpar"_s);
        // The done title moves to the tile cleared last, so the tile for the whole history has its
        // usual title back.
        QCOMPARE(tiles->at(3).title, u"Limpar todo o histórico"_s);
        QCOMPARE(menuValue(controller, SettingsController::Historico), u"0 em andamento"_s);

        // Coming back to the page forgets the last clearing and reads the entries again.
        controller.setPageVisible(true);
        // The page is hidden before the movie is recorded and shown again afterwards, so the new
        // entry can be seen only if showing the page reads the store again.
        controller.setPageVisible(false);
        recordMovie(u"10"_s);
        controller.setPageVisible(true);
        QVERIFY(!controller.justCleared());
        QCOMPARE(tiles->at(1).title, u"Limpar histórico de filmes"_s);
        QCOMPARE(tiles->at(1).subtitle, u"1 em andamento"_s);
    }

    void speedTestOutcome_data()
    {
        QTest::addColumn<bool>("works");
        QTest::addRow("measures") << true;
        QTest::addRow("both services fail") << false;
    }
    // Both outcomes go through the same calls. A finished test has either a result or the failed
    // flag, and the menu line falls back to its usual text when there is no result.
    void speedTestOutcome()
    {
        QFETCH(bool, works);
        SettingsController controller;
        SpeedTestSettings settings;
        settings.fastWebUrl = m_server.providerUrl() + u"/fast/"_s;
        settings.fastApiUrl = settings.cloudflareUrl = m_server.providerUrl();
        // The token page stays reachable, so the failure comes from the measuring services and not
        // from the missing page.
        if (!works)
            settings.fastApiUrl = settings.cloudflareUrl = m_server.providerUrl() + u"/nada"_s; // 404 everywhere
        // Short phases keep the row quick: of the 800 ms run, 200 ms are warm-up, which leaves
        // about 600 ms to measure.
        settings.warmUp = 200ms;
        settings.duration = 800ms;
        settings.minimumWindow = 200ms;
        settings.downloadBytes = 1024 * 1024;
        controller.setSpeedTestSettings(settings);

        controller.startSpeedTest();
        // Checked without letting the event loop run, so measuring has to be set within
        // startSpeedTest itself. Otherwise the wait below could end before the test had begun.
        QVERIFY(controller.measuring());
        QCOMPARE(controller.downloadText(), u"—"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.measuring(), 20000);
        QCOMPARE(controller.speedFailed(), !works);
        QCOMPARE(controller.speedResult().has_value(), works);
        if (works) {
            // Digits, a point and one decimal, as in 12.3. A decimal comma would fail, so the text
            // must not follow the system's number format.
            QVERIFY(QRegularExpression(u"^\\d+\\.\\d$"_s).match(controller.downloadText()).hasMatch());
            QCOMPARE(menuValue(controller, SettingsController::Rede), controller.downloadText() + u" Mbps"_s);
        } else {
            QCOMPARE(menuValue(controller, SettingsController::Rede), u"Teste e servidor"_s);
        }
    }

    // Leaving the page while the test runs: the test goes on without it, and its result reaches no
    // page (a page opened afterwards gets only its own).
    void leavingDuringTest()
    {
        // The message handler has to be a plain function pointer, so its lambda cannot capture
        // anything. The list and the previous handler are static for that reason.
        static QStringList speedLines;
        // A static list keeps its content between runs of this function, so old lines are removed
        // before counting.
        speedLines.clear();
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (message.startsWith(u"speed"_s))
                speedLines << message;
            // Passing the message on keeps Qt Test's own handler working, so warnings still show
            // up in the test output.
            previous(type, context, message);
        });
        // A failing QVERIFY returns from the function at once. The guard restores the handler on
        // that path too, so later tests do not run with this one.
        auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });

        SpeedTestSettings settings;
        settings.fastWebUrl = m_server.providerUrl() + u"/fast/"_s;
        settings.fastApiUrl = settings.cloudflareUrl = m_server.providerUrl();
        settings.warmUp = 200ms;
        settings.duration = 600ms;
        settings.minimumWindow = 200ms;
        settings.downloadBytes = 1024 * 1024;
        auto controller = std::make_unique<SettingsController>();
        controller->setSpeedTestSettings(settings);
        controller->startSpeedTest();
        QTRY_VERIFY(DemoControl::requestCount(m_server.providerUrl(), u"/"_s) > 0); // the test has started
        // Destroys the page in the middle of its test. The request log is emptied next, so
        // whatever the server counts after that comes from the test left running.
        controller.reset();
        DemoControl::clearRequests(m_server.providerUrl());
        // The orphaned test keeps measuring: the server still sees its requests.
        QTRY_VERIFY_WITH_TIMEOUT(DemoControl::requestCount(m_server.providerUrl(), u"/"_s) > 0, 5000);

        // A page opened now runs a longer test of its own, which ends after the orphaned one.
        settings.duration = 1500ms;
        // The first test runs for 600 ms and this one for 1500 ms and starts later. The first has
        // therefore ended by the time this result is read, and a line reported by it would make
        // the count 2.
        SettingsController next;
        next.setSpeedTestSettings(settings);
        next.startSpeedTest();
        QTRY_VERIFY_WITH_TIMEOUT(!next.measuring(), 20000);
        QVERIFY(next.speedResult().has_value());
        QCOMPARE(speedLines.size(), 1); // only the new page's result was reported
        QCOMPARE(menuValue(next, SettingsController::Rede), next.downloadText() + u" Mbps"_s);
    }
};

// Runs without a window system. The core application still provides the event loop that the
// timers, signals and network answers need.
QTEST_GUILESS_MAIN(TestSettingsController)
#include "tst_settings_controller_demo.moc"
