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

        details.put(u"1"_s, json{{"s", std::string(48 * 1024 * 1024, 'a')}});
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
};

QTEST_GUILESS_MAIN(TestDetailsFile)
#include "tst_details_file.moc"
