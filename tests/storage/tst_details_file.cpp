// Ordering and lifetime of the details file's writes: what a scope fetched reaches the file in the
// order it was fetched, also when the scope ends before its delayed save.

#include "storage/DetailsFile.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

class TestDetailsFile : public QObject
{
    Q_OBJECT

    static json readJson(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return json();
        const QByteArray bytes = file.readAll();
        return json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    }

private Q_SLOTS:
    // A large save followed at once by a small one: the file must end with the later one, however long
    // the earlier takes to write.
    void laterSaveLandsLast()
    {
        QTemporaryDir dir;
        DetailsFile details(u"x"_s, nullptr, dir.path());
        details.setSaveDelayForTests(0ms);
        QSignalSpy saved(&details, &DetailsFile::saveFinished);

        // As large as a file may grow: records just under their own bound up to the file's.
        const std::string plot(DetailsFile::maxRecordBytes - 64, 'a');
        for (int id = 1; id <= DetailsFile::maxFileBytes / DetailsFile::maxRecordBytes; ++id)
            details.put(QString::number(id), json{{"s", plot}});
        QTest::qWait(20); // the large save is under way
        details.put(u"1"_s, json{{"s", "curto"}});
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 30000);
        QCOMPARE(readJson(details.filePath())["1"]["s"], json("curto"));
    }

    // The delayed save of a scope that ends is written then, not dropped.
    void pendingSaveIsWrittenWhenTheOwnerEnds()
    {
        QTemporaryDir dir;
        QString path;
        {
            DetailsFile details(u"x"_s, nullptr, dir.path());
            path = details.filePath();
            details.put(u"7"_s, json{{"s", "Enredo"}}); // its save is due 3 s later
        }
        QCOMPARE(readJson(path)["7"]["s"], json("Enredo"));

        // Nothing pending: the end writes nothing.
        QVERIFY(QFile::remove(path));
        {
            DetailsFile details(u"x"_s, nullptr, dir.path());
        }
        QVERIFY(!QFile::exists(path));
    }

    // A load queued after a flush reads what the flush wrote (the next owner of the same file).
    void loadAfterFlushReadsIt()
    {
        QTemporaryDir dir;
        DetailsFile before(u"x"_s, nullptr, dir.path());
        before.put(u"7"_s, json{{"s", "Enredo"}});
        before.flush();
        DetailsFile after(u"x"_s, nullptr, dir.path());
        QCoro::waitFor(after.load());
        QCOMPARE(after.ids(), QStringList{u"7"_s});
    }

    // Fetch times another version or a damaged file left: out of range, not finite, or of the wrong
    // type. Each such record is dropped (as too old) and its neighbours kept.
    void impossibleFetchTimesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("t");
        QTest::addRow("far beyond any clock") << QByteArray("1e300");
        QTest::addRow("largest unsigned") << QByteArray("18446744073709551615");
        QTest::addRow("most negative") << QByteArray("-9223372036854775808");
        QTest::addRow("text") << QByteArray("\"1700000000000\"");
    }
    void impossibleFetchTimesAreDropped()
    {
        QFETCH(QByteArray, t);
        QTemporaryDir dir;
        DetailsFile writer(u"x"_s, nullptr, dir.path());
        QFile file(writer.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray now = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
        file.write("{\"1\":{\"s\":\"a\",\"t\":" + t + "},\"2\":{\"s\":\"b\",\"t\":" + now + "}}");
        file.close();
        DetailsFile details(u"x"_s, nullptr, dir.path());
        QCoro::waitFor(details.load());
        QCOMPARE(details.ids(), QStringList{u"2"_s});
    }

    // A week of browsing a huge catalog, or a provider sending megabytes of plot: the records in
    // memory and in the file stay within their bounds, the newest kept.
    void recordsStayBounded()
    {
        QTemporaryDir dir;
        DetailsFile details(u"x"_s, nullptr, dir.path());
        qint64 clock = QDateTime::currentMSecsSinceEpoch();
        details.setClockForTests([&clock] { return clock++; });
        for (int id = 0; id < DetailsFile::maxRecords + 10; ++id)
            details.put(QString::number(id), json{{"s", "Enredo"}});
        QCOMPARE(details.ids().size(), DetailsFile::maxRecords);
        QCOMPARE(details.ids().constFirst(), u"10"_s);
        details.put(u"10"_s, json{{"s", "de novo"}}); // fetched again: the newest now
        details.put(u"novo"_s, json{{"s", "Enredo"}});
        QVERIFY(details.contains(u"10"_s));
        QVERIFY(!details.contains(u"11"_s));

        details.put(u"enorme"_s, json{{"s", std::string(DetailsFile::maxRecordBytes, 'a')}});
        QVERIFY(!details.contains(u"enorme"_s));
        const std::string plot(DetailsFile::maxRecordBytes / 2, 'a');
        for (int id = 0; id < 2 * DetailsFile::maxFileBytes / DetailsFile::maxRecordBytes; ++id)
            details.put(u"longo"_s + QString::number(id), json{{"s", plot}});
        QVERIFY(details.storedBytes() <= DetailsFile::maxFileBytes);
        QVERIFY(details.fileText().size() <= DetailsFile::maxFileBytes);
        QVERIFY(details.contains(u"longo"_s + QString::number(2 * DetailsFile::maxFileBytes / DetailsFile::maxRecordBytes - 1)));
    }

    // What another version or a damaged program left: a file too large to read at start, or more
    // records than are kept (the newest by fetch time stay, wherever they are in the file).
    void oversizedFilesAreBounded_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("plotBytes");
        QTest::addColumn<int>("kept");
        QTest::addRow("larger than the file bound: not read")
            << int(DetailsFile::maxFileBytes / (16 * 1024)) + 2 << 16 * 1024 << 0;
        QTest::addRow("more records than kept") << int(DetailsFile::maxRecords) + 7 << 8 << int(DetailsFile::maxRecords);
    }
    void oversizedFilesAreBounded()
    {
        QFETCH(int, records);
        QFETCH(int, plotBytes);
        QFETCH(int, kept);
        QTemporaryDir dir;
        DetailsFile writer(u"x"_s, nullptr, dir.path());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const std::string plot(size_t(plotBytes), 'a');
        // The newest record first, then the rest from the oldest.
        std::string text = "{\"newest\":{\"s\":\"b\",\"t\":" + std::to_string(now) + "}";
        for (int i = 0; i < records - 1; ++i)
            text += ",\"" + std::to_string(i) + "\":{\"s\":\"" + plot + "\",\"t\":" + std::to_string(now - records + i) + "}";
        text += "}";
        QFile file(writer.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        file.close();

        DetailsFile details(u"x"_s, nullptr, dir.path());
        QCoro::waitFor(details.load());
        QCOMPARE(details.ids().size(), qsizetype(kept));
        if (kept == 0)
            return;
        QVERIFY(details.contains(u"newest"_s));
        QVERIFY(!details.contains(u"0"_s));
        QVERIFY(details.contains(QString::number(records - 2)));
    }
};

QTEST_GUILESS_MAIN(TestDetailsFile)
#include "tst_details_file.moc"
