/*
 * Checks how account names turn into file names, and how fetched details are loaded, aged and
 * saved. Each details test gives a DetailsFile its own temporary folder, fills it through put or a
 * file planted beforehand, and then loads it or waits for its delayed save. Clock and delay are
 * replaced where a test depends on exact ages or times. Saved files are read back, so record order
 * and stored fetch times are checked along with the contents.
 */
#include "storage/AccountFiles.h"
#include "storage/DetailsFile.h"

#include "AwaitTask.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

class TestAccountFiles : public QObject
{
    Q_OBJECT

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened gives the same empty result as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void fileNamesFromUserNames_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("part");
        // Different names can share one part: a.b and a_b both give a_b.
        QTest::addRow("dot") << u"a.b"_s << u"a_b"_s;
        QTest::addRow("underscore") << u"a_b"_s << u"a_b"_s;
        // The accented letter becomes one underscore although it takes two bytes in UTF-8.
        QTest::addRow("accent and dot") << u"joão.s"_s << u"jo_o_s"_s;
        QTest::addRow("kept") << u"AZaz09"_s << u"AZaz09"_s;
        QTest::addRow("spaces and symbols") << u" x@y "_s << u"_x_y_"_s;
    }
    void fileNamesFromUserNames()
    {
        QFETCH(QString, username);
        QFETCH(QString, part);
        QCOMPARE(AccountFiles::accountPart(username), part);
        QCOMPARE(AccountFiles::catalogCachePath(u"/d"_s, username, CatalogKind::series),
                 u"/d/catalogo_"_s + part + u"_series.json"_s);
        QCOMPARE(AccountFiles::detailsFilePath(u"/d"_s, username), u"/d/fichas_"_s + part + u".json"_s);
    }

    void detailsKeptForSevenDays()
    {
        QTemporaryDir dir;
        const qint64 now = 1'800'000'000'000;
        DetailsFile details(u"a.b"_s, nullptr, dir.path());
        details.setClockForTests([now] { return now; });
        QCOMPARE(details.filePath(), dir.filePath(u"fichas_a_b.json"_s));
        // Record 1 is exactly maxAgeMs old and still valid, while record 2 is one millisecond
        // older and dropped. Record 3 is no object and record 4 has no time, so neither can be
        // loaded.
        const QByteArray stored =
            "{\"1\":{\"s\":\"exatamente sete dias\",\"t\":" + QByteArray::number(now - DetailsFile::maxAgeMs)
            + "},\"2\":{\"s\":\"um ms a mais\",\"t\":" + QByteArray::number(now - DetailsFile::maxAgeMs - 1)
            + "},\"3\":\"não é objeto\",\"4\":{\"s\":\"sem t\"},\"5\":{\"a\":\"2019\",\"t\":" + QByteArray::number(now - 1000)
            + "},\"6\":{\"s\":\"do arquivo\",\"t\":" + QByteArray::number(now) + "}}";
        QFile file(details.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
        file.close();

        details.put(u"6"_s, json{{"s", "da rede"}}); // memory wins over the file
        awaitTask(details.load());
        // The file's records are older than one fetched while it was read: they come first, and a trim
        // drops from the front.
        QCOMPARE(details.ids(), QStringList({u"1"_s, u"5"_s, u"6"_s}));
        // The record comes back without its "t": the time is held apart and answered by fetchedAt.
        QCOMPARE(details.record(u"1"_s)->dump(), std::string("{\"s\":\"exatamente sete dias\"}"));
        QCOMPARE(details.fetchedAt(u"5"_s), now - 1000);
        QCOMPARE(details.record(u"6"_s)->dump(), std::string("{\"s\":\"da rede\"}"));

        // The next save drops what was not loaded and keeps each record's own time.
        QSignalSpy saved(&details, &DetailsFile::saveFinished);
        // Set before scheduleSave, so that this save comes after 10 ms instead of the default
        // delay.
        details.setSaveDelayForTests(10ms);
        details.scheduleSave();
        QVERIFY(saved.wait(5000));
        QCOMPARE(readAll(details.filePath()),
                 "{\"1\":{\"s\":\"exatamente sete dias\",\"t\":" + QByteArray::number(now - DetailsFile::maxAgeMs)
                     + "},\"5\":{\"a\":\"2019\",\"t\":" + QByteArray::number(now - 1000)
                     + "},\"6\":{\"s\":\"da rede\",\"t\":" + QByteArray::number(now) + "}}");
    }

    void damagedDetailsFileIsIgnored()
    {
        QTemporaryDir dir;
        DetailsFile details(u"x"_s, nullptr, dir.path());
        QFile file(details.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A cut-off array is neither parseable nor an object. The load must still end normally,
        // since awaitTask would rethrow a failure.
        file.write("[1,2");
        file.close();
        awaitTask(details.load());
        QVERIFY(details.ids().isEmpty());
    }

    void burstOfDetailsIsWrittenOnce()
    {
        QTemporaryDir dir;
        DetailsFile details(u"x"_s, nullptr, dir.path());
        // The 3 s delay a tenth as long: ten fetches each well within the delay of the one before.
        details.setSaveDelayForTests(DetailsFile::saveDelay / 10);
        QSignalSpy saved(&details, &DetailsFile::saveFinished);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 10; ++i) {
            if (i > 0)
                QTest::qWait(10);
            details.put(QString::number(i), json{{"s", "plot"}});
        }
        const qint64 lastPut = timer.elapsed();
        QVERIFY(saved.wait(10000));
        // Nine waits of 10 ms put the last fetch at about 90 ms. A save timed from the first fetch
        // would come roughly 210 ms after the last one and fail here; only a delay restarted by
        // each put reaches 300. The 5 ms of slack covers rounding and the moment between the put
        // and reading the timer.
        QVERIFY2(timer.elapsed() - lastPut >= 295, qPrintable(u"saved %1 ms after the last of ten fetches (last at %2 ms)"_s
                                                                   .arg(timer.elapsed() - lastPut).arg(lastPut)));
        QVERIFY(!details.savePendingForTests()); // and no other one to come
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().first().toBool(), true);
        const json written = json::parse(readAll(details.filePath()).toStdString());
        QCOMPARE(written.size(), size_t(10));
    }
};

// Provides a QCoreApplication without a display; the delayed saves and awaited loads need its
// event loop.
QTEST_GUILESS_MAIN(TestAccountFiles)
#include "tst_account_files.moc"
