/*
 * Exercises the process-wide ParentalLock: which category names count as adult, what an open or
 * closed lock hides, when choosing a category needs the PIN, and how the PIN is changed, reset and
 * loaded from its stored text. The lock is a singleton whose state would leak from one test to the
 * next, so it is reset before each of them. Tests that write through PreferencesStore create a
 * TempDataHome first. Functions ending in _data supply the rows that the function of the same name
 * then runs on, one at a time.
 */
#include "catalog/Catalog.h"
#include "settings/ParentalLock.h"
#include "settings/PinPrompt.h"
#include "storage/PreferencesStore.h"

#include "TempDataHome.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestParentalLock : public QObject
{
    Q_OBJECT

    ParentalLock &lock = ParentalLock::instance();

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts with the lock closed and the default PIN 4862.
    void init() { lock.resetForTests(); }

    void adultNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("adult");
        // Case does not matter, and the marker may stand at either end: "+18" and "18+" both
        // count.
        for (const QString &name : {u"Adultos"_s, u"ADULTO"_s, u"adults only"_s, u"XXX Filmes"_s, u"Canais +18"_s,
                                    u"18+ Hot"_s, u"nsfw"_s, u"Erotica"_s, u"Hot Shots"_s, u"Sexy"_s, u"Sexo"_s,
                                    u"xx"_s, u"Pornos"_s, u"Canal 18+"_s,
                                    u"Adultério"_s /* an accented letter ends an ASCII word */})
            QTest::addRow("%s", qPrintable(name)) << name << true;
        // Near misses: "Hotel" only begins with "hot", "Esportes 18" has the number without a plus
        // sign, and a single "x" is not enough where "xx" is.
        for (const QString &name : {u"Eróticos"_s, u"Hotel"_s, u"Sexta-feira"_s, u"Filmes"_s,
                                    u"x"_s, u"Esportes 18"_s, u"Sexual"_s})
            QTest::addRow("%s", qPrintable(name)) << name << false;
    }
    void adultNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, adult);
        QCOMPARE(ParentalLock::isAdultName(name), adult);
    }

    void hidingFollowsTheLock()
    {
        // One film in an ordinary category and one in a category that is adult by its name alone,
        // so filtering leaves one item while locked and two while unlocked.
        const Catalog catalog = Catalog::fromItems(
            CatalogKind::filmes, 0, {{u"1"_s, u"Ação"_s, 1}, {u"2"_s, u"Adultos"_s, 1}},
            {CatalogItem(CatalogKind::filmes, u"10"_s, u"Filme"_s, {}, {}, u"1"_s),
             CatalogItem(CatalogKind::filmes, u"11"_s, u"Outro"_s, {}, {}, u"2"_s)});
        QVERIFY(lock.isHiddenCategory(catalog, u"2"_s));
        QVERIFY(!lock.isHiddenCategory(catalog, u"1"_s));
        QCOMPARE(lock.filterHidden(catalog, catalog.itemList()).size(), 1);
        QVERIFY(catalog.isAdultCategory(u"2"_s));

        // The spy is attached before the first change, so the final count of 2 stands for one
        // signal from unlock() and one from relock().
        QSignalSpy changed(&lock, &ParentalLock::changed);
        lock.unlock();
        QVERIFY(!lock.isHiddenCategory(catalog, u"2"_s));
        QVERIFY(catalog.isAdultCategory(u"2"_s)); // still adult; the open lock just shows it
        QCOMPARE(lock.filterHidden(catalog, catalog.itemList()).size(), 2);
        lock.relock();
        QCOMPARE(changed.count(), 2);
    }

    // The rules without a window: with no screen listening to the prompt the PIN dialog cannot show,
    // so every choice that needs the PIN is refused and the selection stays (the dialog itself is
    // tested in tst_kit_quick).
    void chooseCategoryRules()
    {
        PinPrompt prompt;
        // chooseCategory is a coroutine; waitFor runs an event loop until it finishes and returns
        // whether the choice was accepted. The checks below share one lock, so their order
        // matters.
        const auto choose = [this, &prompt](const QString &name, bool alreadySelected) {
            return QCoro::waitFor(lock.chooseCategory(&prompt, name, alreadySelected));
        };
        QVERIFY(!choose(u"Adultos"_s, false));
        QVERIFY(!lock.isUnlocked());
        QVERIFY(!choose(u"Adultos"_s, true)); // shown but locked: asks
        // An ordinary category is accepted with the lock closed and no PIN.
        QVERIFY(choose(u"Ação"_s, false));

        lock.unlock();
        QVERIFY(choose(u"Adultos"_s, true)); // staying on the open category asks nothing
        QVERIFY(lock.isUnlocked());
        QVERIFY(!choose(u"XXX"_s, false)); // another adult category asks again
        QVERIFY(choose(u"Ação"_s, false));
        QVERIFY(!lock.isUnlocked()); // leaving adult content closes the lock
    }

    // The screen answers the prompt: the lock opens only on a correct PIN, and a prompt that goes away
    // during the wait (its screen closed) refuses the choice.
    void chooseCategoryThroughThePrompt_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("chosen");
        QTest::addRow("correct PIN") << u"correct"_s << true;
        QTest::addRow("dialog closed") << u"closed"_s << false;
        QTest::addRow("prompt gone") << u"gone"_s << false;
    }
    void chooseCategoryThroughThePrompt()
    {
        QFETCH(QString, answer);
        QFETCH(bool, chosen);
        // On the heap because the "gone" row has the prompt destroyed while chooseCategory is
        // still waiting on it.
        auto *prompt = new PinPrompt;
        int asked = 0;
        // Stands in for the screen: being connected to the signal is what lets the prompt be
        // shown, and the counter proves it is asked for only once.
        connect(prompt, &PinPrompt::requested, prompt, [&asked, prompt, answer] {
            ++asked;
            // The dialog answers later, from the event loop, as the QML's Promise does.
            QTimer::singleShot(0, prompt, [prompt, answer] {
                // Destroying the prompt without an answer must end the wait as a refusal, not
                // leave the coroutine suspended.
                if (answer == u"gone"_s)
                    prompt->deleteLater();
                else
                    prompt->answer(answer == u"correct"_s);
            });
        });
        // The event loop inside waitFor is what delivers the timer and the deferred deletion, so
        // the answer arrives while the choice is pending.
        QCOMPARE(QCoro::waitFor(lock.chooseCategory(prompt, u"Adultos"_s, false)), chosen);
        QCOMPARE(asked, 1);
        QCOMPARE(lock.isUnlocked(), chosen);
        // In the "gone" row the prompt has already been deleted by the event loop; deleting it
        // here as well would free it twice.
        if (answer != u"gone"_s)
            delete prompt;
    }

    void changeAndResetMessages()
    {
        TempDataHome home;
        PreferencesStore &store = PreferencesStore::instance();
        QVERIFY(lock.isPinCorrect(u"4862"_s));
        QVERIFY(lock.isDefaultPin());

        struct Step { QString current, next, confirm, message; };
        // Each of the first three rows breaks one rule: wrong current PIN, three digits instead of
        // four, confirmation that differs. They must leave the PIN alone, since the last row still
        // gives 4862 as the current one.
        const QList<Step> steps{
            {u"0000"_s, u"1234"_s, u"1234"_s, u"PIN atual incorreto"_s},
            {u"4862"_s, u"123"_s, u"123"_s, u"O PIN precisa ter 4 dígitos."_s},
            {u"4862"_s, u"1234"_s, u"1235"_s, u"Os PINs não conferem."_s},
            {u"4862"_s, u"1234"_s, u"1234"_s, u"PIN atualizado."_s},
        };
        // Opened beforehand so that the check after the loop shows the lock being closed by the
        // change, not merely never opened.
        lock.unlock();
        for (const Step &step : steps)
            QCOMPARE(lock.changePin(step.current, step.next, step.confirm, store).message, step.message);
        QVERIFY(!lock.isUnlocked()); // a change closes the lock
        QVERIFY(lock.isPinCorrect(u"1234"_s));
        QVERIFY(!lock.isPinCorrect(u"4862"_s));
        QVERIFY(!lock.isDefaultPin());

        const QString stored = *store.readText(u"pin_adulto"_s);
        QVERIFY(!stored.contains(u"1234"_s)); // only the salted digest is kept
        QVERIFY(stored.startsWith(u"pbkdf2-sha256$"_s));

        // a fresh start reads it back
        lock.resetForTests();
        // The reset dropped the PIN held in memory, so a match on 1234 can only come from the
        // stored record.
        lock.loadPin(stored);
        QVERIFY(lock.isPinCorrect(u"1234"_s));

        // Resetting needs the PIN in force, which is now 1234; the default no longer opens it.
        QCOMPARE(lock.resetPin(u"4862"_s, store).message, u"PIN atual incorreto"_s);
        const auto reset = lock.resetPin(u"1234"_s, store);
        QCOMPARE(reset.message, u"Restaurado pro padrão."_s);
        QVERIFY(reset.succeeded());
        QVERIFY(lock.isDefaultPin());
        QVERIFY(store.readText(u"pin_adulto"_s)); // written, not removed
    }

    void ownPinEqualToDefaultCountsAsDefault()
    {
        TempDataHome home;
        // Being the default is judged by the PIN itself, not by whether the user has ever set one.
        lock.changePin(u"4862"_s, u"4862"_s, u"4862"_s, PreferencesStore::instance());
        QVERIFY(lock.isDefaultPin());
    }

    void plainDigitsAreReadInClear()
    {
        // Surrounding spaces are dropped before the digits are read.
        lock.loadPin(u"  2580 "_s);
        QVERIFY(lock.isPinCorrect(u"2580"_s));
        // PINs are compared as text: as numbers, 02580 and 2580 would be equal.
        QVERIFY(!lock.isPinCorrect(u"02580"_s));
        QVERIFY(!lock.isDefaultPin());
        // Blank text leaves the PIN already loaded in force; it does not bring back the default.
        lock.loadPin(u"   "_s); // blank is ignored
        QVERIFY(lock.isPinCorrect(u"2580"_s));
    }

    // A value no entry could match must not lock the user out: the default PIN applies, and the
    // console says so without repeating the value.
    void damagedStoredPinFallsBackToDefault_data()
    {
        // Plain values that are not exactly four digits, then records that begin with the right
        // scheme but lack the fourth part or carry an unusable digest.
        QTest::addColumn<QString>("stored");
        QTest::addRow("text") << u"abcd"_s;
        QTest::addRow("five digits") << u"12345"_s;
        QTest::addRow("three digits") << u"123"_s;
        QTest::addRow("digits and spaces") << u"12 34"_s;
        QTest::addRow("truncated record") << u"pbkdf2-sha256$20000$c2FsdA=="_s;
        QTest::addRow("record, short digest") << u"pbkdf2-sha256$10$c2FsdA==$ZGlnZXN0"_s;
        QTest::addRow("record, digest not Base64")
            << u"pbkdf2-sha256$10$c2FsdA==$!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"_s;
    }
    void damagedStoredPinFallsBackToDefault()
    {
        QFETCH(QString, stored);
        TempDataHome home;
        // Must come before loadPin. The test fails if this exact message does not appear, which
        // also proves that the text leaves out the stored value.
        QTest::ignoreMessage(QtWarningMsg, "the stored \"pin_adulto\" is neither a digest record nor four "
                                           "digits; the default PIN applies until a new one is saved");
        lock.loadPin(stored);
        QVERIFY(lock.isPinCorrect(u"4862"_s));
        QVERIFY(lock.isDefaultPin());
        // The fallback is a working state: the default is accepted as the current PIN and a new
        // one can be saved over the damaged value.
        QCOMPARE(lock.changePin(u"4862"_s, u"2468"_s, u"2468"_s, PreferencesStore::instance()).message,
                 u"PIN atualizado."_s);
        QVERIFY(lock.isPinCorrect(u"2468"_s));
    }

    void wellFormedStoredPinsAreKept_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("pin");
        // Leading zeros belong to the PIN, so 0007 must not shrink to 7.
        QTest::addRow("four digits") << u"0007"_s << u"0007"_s;
        // The record is made by the class itself, so this row checks that what digestRecord
        // writes, loadPin accepts.
        QTest::addRow("digest record") << ParentalLock::digestRecord(u"9753"_s) << u"9753"_s;
    }
    void wellFormedStoredPinsAreKept()
    {
        QFETCH(QString, stored);
        QFETCH(QString, pin);
        // The pattern matches any warning that has text, so taking the fallback for a damaged
        // value would fail the test. It has to be set before loadPin.
        QTest::failOnWarning(QRegularExpression(u"."_s));
        lock.loadPin(stored);
        QVERIFY(lock.isPinCorrect(pin));
        QVERIFY(!lock.isDefaultPin());
    }

    void damagedRecordsNeverMatch_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addRow("wrong scheme") << u"md5$1$c2FsdA==$ZGlnZXN0"_s;
        QTest::addRow("short digest") << u"pbkdf2-sha256$10$c2FsdA==$ZGlnZXN0"_s;
        QTest::addRow("bad rounds") << u"pbkdf2-sha256$x$c2FsdA==$ZGlnZXN0"_s;
        QTest::addRow("parts missing") << u"pbkdf2-sha256$10"_s;
    }
    void damagedRecordsNeverMatch()
    {
        QFETCH(QString, record);
        // Tested directly on the record, apart from the fallback: a damaged one matches neither
        // the default PIN nor an empty entry.
        QVERIFY(!ParentalLock::matchesRecord(u"4862"_s, record));
        QVERIFY(!ParentalLock::matchesRecord(QString(), record));
    }
};

// Needs no GUI, but the application object it creates is required for the event loops that the
// prompt tests run.
QTEST_GUILESS_MAIN(TestParentalLock)
#include "tst_parental_lock.moc"
