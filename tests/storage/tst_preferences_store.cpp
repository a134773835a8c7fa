/*
 * Checks that preferences kept in one JSON file survive other writers, failed or postponed writes
 * and damaged content, and that the file lands in the right folder. Most tests plant a file in a
 * fresh TempDataHome, change values through a PreferencesStore and compare the exact bytes on
 * disk. Memory may be ahead of the file after a failed or postponed write, so the two are checked
 * separately. Where a test must prove that a value reached the disk, it reads the bytes or opens a
 * second store on the same path.
 */
#include "storage/AppDataDir.h"
#include "storage/PreferencesStore.h"

#include "TempDataHome.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPreferencesStore : public QObject
{
    Q_OBJECT

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // QVERIFY returns from this helper only: if the open fails, the test is marked as failed but
    // its body runs on. The file is closed when the helper returns, so the bytes are there before
    // a store reads them.
    static void writeAll(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    void unknownKeysSurviveWritesInOrder()
    {
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        writeAll(path, "{\"flutter.x\":1,\"kestrel.pin_adulto\":\"1234\",\"outro\":{\"a\":[1,2]}}");

        PreferencesStore store(path);
        QCOMPARE(store.readText(u"pin_adulto"_s), u"1234"_s);
        QVERIFY(!store.readText(u"flutter.x"_s)); // only prefixed keys are ours
        QVERIFY(store.writeText(u"device_key"_s, u"ç-ñ"_s));
        QVERIFY(store.writeInt(u"pular_intro_segundos"_s, 45));

        // Existing entries keep their places and new ones are appended in the order written, with
        // the prefix added. Numbers are stored as JSON numbers, and accented text as plain UTF-8
        // without escapes.
        QCOMPARE(readAll(path),
                 QByteArray("{\"flutter.x\":1,\"kestrel.pin_adulto\":\"1234\",\"outro\":{\"a\":[1,2]},"
                            "\"kestrel.device_key\":\"ç-ñ\",\"kestrel.pular_intro_segundos\":45}"));
    }

    void readsAnswerFromMemoryAndFromDisk()
    {
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        {
            PreferencesStore store(path);
            // An absent key reads as no value, which differs from an empty text.
            QVERIFY(!store.readText(u"favoritos"_s));
            store.writeText(u"favoritos"_s, u"[]"_s);
            QCOMPARE(store.readText(u"favoritos"_s), u"[]"_s);
            store.writeInt(u"pular_intro_segundos"_s, 60);
            QVERIFY(!store.readText(u"pular_intro_segundos"_s)); // types are not converted
            QCOMPARE(store.readInt(u"pular_intro_segundos"_s), 60);
        }
        // This store shares no memory with the first, so its answers must come from the file.
        PreferencesStore reopened(path);
        QCOMPARE(reopened.readText(u"favoritos"_s), u"[]"_s);
        QCOMPARE(reopened.readInt(u"pular_intro_segundos"_s), 60);
    }

    void removalKeepsOtherKeys()
    {
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        PreferencesStore store(path);
        store.writeText(u"xtream_credentials"_s, u"{}"_s);
        store.writeText(u"progresso"_s, u"{}"_s);
        store.removeKey(u"xtream_credentials"_s);
        QVERIFY(!store.readText(u"xtream_credentials"_s));
        // A removed key leaves the file entirely; it does not stay behind as a null.
        QCOMPARE(readAll(path), QByteArray("{\"kestrel.progresso\":\"{}\"}"));
    }

    void createsOwnerOnlyFileAndFolder()
    {
        TempDataHome home;
        PreferencesStore &store = PreferencesStore::instance();
        QVERIFY(store.writeText(u"device_key"_s, u"abc"_s));
        const QFileInfo file(store.filePath());
        QCOMPARE(file.fileName(), u"preferencias.json"_s);
        // owner bits as given, nothing for group and others
        constexpr auto ownerAndOthers = QFileDevice::Permissions::fromInt(0x7077);
        // Qt also reports the current user's rights, in the 0x0700 bits. The mask leaves them out,
        // because they would be set as well and break the exact comparison.
        QCOMPARE(file.permissions() & ownerAndOthers, QFile::ReadOwner | QFile::WriteOwner);
        // The folder needs the execute bit too, since without it the owner could not reach the
        // files inside.
        QCOMPARE(QFileInfo(file.absolutePath()).permissions() & ownerAndOthers,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void dataDirectoryChoice()
    {
        QTemporaryDir base;
        // the app-id folder is created when nothing exists
        QCOMPARE(AppDataDir::resolve(base.path(), u"com.pelmox.pc"_s, u"pelmox"_s), base.path() + u"/com.pelmox.pc"_s);

        QTemporaryDir other;
        QDir(other.path()).mkdir(u"pelmox"_s);
        // An existing folder with the second name is reused, and the one with the first name is
        // not created beside it.
        QCOMPARE(AppDataDir::resolve(other.path(), u"com.pelmox.pc"_s, u"pelmox"_s), other.path() + u"/pelmox"_s);
        QVERIFY(!QDir(other.path()).exists(u"com.pelmox.pc"_s));

        // Without a base the answer is empty, not a folder relative to the working directory.
        QVERIFY(AppDataDir::resolve(QString(), u"com.pelmox.pc"_s, u"pelmox"_s).isEmpty());
    }

    void executableFolderReusedThroughTheEnvironment()
    {
        TempDataHome home;
        // The name looked for is that of the running program, here the test binary. The folder has
        // to exist before the first write, because only an existing one is preferred to the app-id
        // folder.
        const QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        QDir(home.path()).mkdir(exeName);
        PreferencesStore::instance().writeText(u"device_key"_s, u"x"_s);
        QCOMPARE(PreferencesStore::instance().filePath(), home.path() + u'/' + exeName + u"/preferencias.json"_s);
    }

    void baseDirectoryFromEnvironment()
    {
        // The environment belongs to the whole process, so both values are kept here to be set
        // again after the checks.
        const QByteArray savedXdg = qgetenv("XDG_DATA_HOME"), savedHome = qgetenv("HOME");
        // An empty XDG_DATA_HOME counts as unset, which makes HOME decide.
        qputenv("XDG_DATA_HOME", "");
        qputenv("HOME", "/home/someone");
        QCOMPARE(AppDataDir::baseDirectory(), u"/home/someone/.local/share"_s);
        qunsetenv("HOME");
        QVERIFY(AppDataDir::baseDirectory().isEmpty());
        qputenv("XDG_DATA_HOME", savedXdg);
        qputenv("HOME", savedHome);
    }

    void noDirectoryMeansWritesFailButMemoryKeepsValue()
    {
        // The braces matter: with parentheses this line would declare a function instead of a
        // store.
        PreferencesStore store{QString()};
        QTest::ignoreMessage(QtWarningMsg, "Unable to determine where to write preferences.");
        QVERIFY(!store.writeText(u"device_key"_s, u"x"_s));
        QCOMPARE(store.readText(u"device_key"_s), u"x"_s);
    }

    void interruptedWriteLeavesOldFileIntact()
    {
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        PreferencesStore store(path);
        store.writeText(u"favoritos"_s, u"[1]"_s);
        const QByteArray before = readAll(path);

        // From here on a write stops before the new content replaces the file, and reports
        // failure.
        store.interruptWritesBeforeCommitForTests(true);
        QVERIFY(!store.writeText(u"favoritos"_s, u"[1,2]"_s));
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{u"prefs.json"_s}); // no half-written leftovers
        // Memory takes the new value although the write returned false. A caller that does not
        // want that has to use discardChange.
        QCOMPARE(store.readText(u"favoritos"_s), u"[1,2]"_s);
    }

    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The first content does not parse at all; the second is valid JSON but not an object.
        // Both count as damaged.
        QTest::addRow("broken json") << QByteArray("{\"kestrel.favoritos\": \"[");
        QTest::addRow("array") << QByteArray("[\"kestrel.favoritos\"]");
    }
    void damagedFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        writeAll(path, content);

        PreferencesStore store(path);
        QVERIFY(!store.readText(u"favoritos"_s));
        store.writeText(u"device_key"_s, u"k"_s);

        // The end of the name varies, so the copy is found by pattern. There must be exactly one,
        // holding the original bytes unchanged.
        const QStringList aside = QDir(home.path()).entryList({u"prefs.json.corrompido-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(home.path() + u'/' + aside.first()), content);
        QCOMPARE(readAll(path), QByteArray("{\"kestrel.device_key\":\"k\"}"));
    }

    // A file that is there but cannot be read is never written over: the values live in memory until
    // it can be read again, and then the changes made meanwhile go over what it holds.
    void unreadableFileIsNeverWrittenOver()
    {
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        const QString held = home.path() + u"/held.json"_s;
        writeAll(held, "{\"kestrel.pin_adulto\":\"1234\",\"outro\":1,\"kestrel.favoritos\":\"[1]\"}");
        // A folder in the file's place fails the read, also for root (which chmod 000 does not stop).
        QVERIFY(QDir().mkpath(path));

        // Each expected warning is registered just before the call that gives it; QtTest fails the
        // test if one never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Unable to read preferences from .*prefs\\.json.*memory only"_s));
        PreferencesStore store(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Preferences kept in memory only"_s));
        QVERIFY(!store.writeText(u"device_key"_s, u"k"_s));
        QCOMPARE(store.readText(u"device_key"_s), u"k"_s);
        // The failed write has left whatever stood in the file's place alone.
        QVERIFY(QFileInfo(path).isDir());

        // The read works again (the disk is back, the owner mended): the next change keeps the file's values.
        QVERIFY(QDir(path).removeRecursively());
        // QFile::rename does not replace an existing target, so the folder has to be removed
        // first.
        QVERIFY(QFile::rename(held, path));
        QVERIFY(store.writeText(u"progresso"_s, u"{}"_s));
        QCOMPARE(store.readText(u"pin_adulto"_s), u"1234"_s);
        QCOMPARE(store.readText(u"device_key"_s), u"k"_s);
        // The file's own entries come first, then device_key, which had waited in memory since its
        // failed write, and last the key whose write succeeded.
        QCOMPARE(readAll(path), QByteArray("{\"kestrel.pin_adulto\":\"1234\",\"outro\":1,\"kestrel.favoritos\":\"[1]\","
                                           "\"kestrel.device_key\":\"k\",\"kestrel.progresso\":\"{}\"}"));
    }

    // Two running copies on one file: each write lays only the keys that copy changed over what the
    // file holds now, so neither brings back what the other changed or removed.
    void twoCopiesKeepEachOthersChanges()
    {
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        writeAll(path, "{\"kestrel.pin_adulto\":\"1234\",\"kestrel.favoritos\":\"[1]\",\"outro\":1}");
        PreferencesStore a(path);
        PreferencesStore b(path);

        QVERIFY(b.removeKey(u"pin_adulto"_s));
        QVERIFY(b.writeText(u"favoritos"_s, u"[1,2]"_s));
        QVERIFY(b.writeText(u"xtream_credentials"_s, u"{}"_s));
        QVERIFY(a.writeText(u"progresso"_s, u"{}"_s)); // a still holds the old PIN and favourites in memory
        QVERIFY(a.writeInt(u"pular_intro_segundos"_s, 30));

        // The favourites changed by b keep their place, its new credentials follow "outro", and
        // a's two keys come last. Had a written its whole memory, the removed PIN and the old
        // "[1]" would be back.
        QCOMPARE(readAll(path), QByteArray("{\"kestrel.favoritos\":\"[1,2]\",\"outro\":1,\"kestrel.xtream_credentials\":\"{}\","
                                           "\"kestrel.progresso\":\"{}\",\"kestrel.pular_intro_segundos\":30}"));
        // a's reads now answer what b wrote.
        QVERIFY(!a.readText(u"pin_adulto"_s));
        QCOMPARE(a.readText(u"favoritos"_s), u"[1,2]"_s);
        // b's next write keeps a's keys, and the removal it made stays made.
        QVERIFY(b.writeText(u"device_key"_s, u"d"_s));
        PreferencesStore reopened(path);
        QCOMPARE(reopened.readText(u"progresso"_s), u"{}"_s);
        QCOMPARE(reopened.readInt(u"pular_intro_segundos"_s), 30);
        QVERIFY(!reopened.readText(u"pin_adulto"_s));
        // entryList leaves hidden files out unless asked for them, so the lock file does not
        // disturb this count.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{u"prefs.json"_s}); // the lock file is hidden
    }

    // Values rewritten often are written once for many changes; nothing is lost at a flush, at the next
    // immediate write or when the store goes away (the program quitting).
    void frequentWritesAreCoalesced_data()
    {
        // Names the event that must bring the postponed value to disk.
        QTest::addColumn<QString>("writtenBy");
        QTest::addRow("flush") << u"flush"_s;
        QTest::addRow("an immediate write") << u"write"_s;
        QTest::addRow("destruction") << u"destruction"_s;
    }
    void frequentWritesAreCoalesced()
    {
        QFETCH(QString, writtenBy);
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        writeAll(path, "{\"kestrel.pin_adulto\":\"1234\"}");
        // Held by pointer so that the destruction case can end the store at a chosen point, before
        // the file is reopened.
        auto store = std::make_unique<PreferencesStore>(path);
        for (int i = 1; i <= 20; ++i)
            store->writeTextSoon(u"progresso"_s, u"{\"p\":%1}"_s.arg(i));
        // Each call replaces the waiting value, so only the twentieth remains. Reads see it at
        // once, while the file still has its first content.
        QCOMPARE(store->readText(u"progresso"_s), u"{\"p\":20}"_s);
        QCOMPARE(store->fileWritesForTests(), 0);
        QVERIFY(store->hasPendingWrites());
        QCOMPARE(readAll(path), QByteArray("{\"kestrel.pin_adulto\":\"1234\"}"));

        if (writtenBy == u"flush"_s) {
            QVERIFY(store->flush());
            QCOMPARE(store->fileWritesForTests(), 1);
            QVERIFY(!store->hasPendingWrites());
        } else if (writtenBy == u"write"_s) {
            QVERIFY(store->writeText(u"device_key"_s, u"d"_s));
            // One write carries both the new key and the postponed value; a count of two would
            // mean they were saved separately.
            QCOMPARE(store->fileWritesForTests(), 1);
        } else {
            store.reset();
        }
        PreferencesStore reopened(path);
        QCOMPARE(reopened.readText(u"progresso"_s), u"{\"p\":20}"_s);
        QCOMPARE(reopened.readText(u"pin_adulto"_s), u"1234"_s);
    }

    // A caller that must not keep a value it could not save takes it back: memory returns to the
    // file's value, and no later write stores the failed one.
    void discardedChangeIsNeverWritten()
    {
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        writeAll(path, "{\"kestrel.pin_adulto\":\"1234\"}");
        PreferencesStore store(path);
        store.interruptWritesBeforeCommitForTests(true);
        // One change is to a key the file holds and the other to a key it lacks, because
        // discarding them ends differently: the first returns to "1234", the second disappears.
        QVERIFY(!store.writeText(u"pin_adulto"_s, u"9999"_s));
        QVERIFY(!store.writeText(u"novo"_s, u"x"_s));
        store.discardChange(u"pin_adulto"_s);
        store.discardChange(u"novo"_s);
        QCOMPARE(store.readText(u"pin_adulto"_s), u"1234"_s);
        QVERIFY(!store.readText(u"novo"_s));
        store.interruptWritesBeforeCommitForTests(false);
        // A successful write takes along every change still waiting, so a discarded one that had
        // stayed queued would show up in the file now.
        QVERIFY(store.writeText(u"device_key"_s, u"d"_s));
        QCOMPARE(readAll(path), QByteArray("{\"kestrel.pin_adulto\":\"1234\",\"kestrel.device_key\":\"d\"}"));
    }

    void emptyFileStartsEmpty()
    {
        TempDataHome home;
        const QString path = home.path() + u"/prefs.json"_s;
        // Whitespace alone is not valid JSON, yet it counts as empty rather than damaged: the
        // single file found below shows that no copy was set aside.
        writeAll(path, "  \n");
        PreferencesStore store(path);
        QVERIFY(!store.readText(u"favoritos"_s));
        QCOMPARE(QDir(home.path()).entryList(QDir::Files).size(), 1);
    }
};

// The QCoreApplication made here also supplies applicationFilePath, from which the executable
// folder test takes its name.
QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
