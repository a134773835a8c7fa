// The cover file cache stays under its limit by dropping the files used longest ago.

#include "ui/CoverCacheTrim.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestCoverCacheTrim : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    /// A file of `kib` KiB last used `minutesAgo` minutes ago.
    void cover(const QString &name, int kib, int minutesAgo)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(kib * 1024, 'x'));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo),
                                 QFileDevice::FileModificationTime));
    }

    QStringList left() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    void oldestGoFirst()
    {
        cover(u"a"_s, 100, 50);
        cover(u"b"_s, 100, 40);
        cover(u"c"_s, 100, 30);
        cover(u"d"_s, 100, 20);
        QVERIFY(QDir().mkpath(m_dir.filePath(u"sub"_s))); // folders are not the cache's
        const auto outcome = CoverCacheTrim::trimDirectory(m_dir.path(), 250 * 1024);
        QCOMPARE(left(), (QStringList{u"c"_s, u"d"_s}));
        QCOMPARE(outcome.removedFiles, 2);
        QCOMPARE(outcome.removedBytes, 200 * 1024);
        QCOMPARE(outcome.keptBytes, 200 * 1024);
        QVERIFY(QDir(m_dir.filePath(u"sub"_s)).exists());
    }

    void underTheLimitNothingGoes()
    {
        cover(u"a"_s, 10, 5);
        QCOMPARE(CoverCacheTrim::trimDirectory(m_dir.path(), 10 * 1024).removedFiles, 0);
        QCOMPARE(CoverCacheTrim::trimDirectory(QString(), 0).removedFiles, 0); // no folder at all
        QCOMPARE(left(), QStringList{u"a"_s});
    }

    // Reading a cover from the file marks it used, so it outlives newer files nobody looked at.
    void aTouchedFileIsKept()
    {
        cover(u"old-but-used"_s, 100, 60);
        cover(u"newer"_s, 100, 10);
        CoverCacheTrim::touch(m_dir.filePath(u"old-but-used"_s));
        CoverCacheTrim::trimDirectory(m_dir.path(), 150 * 1024);
        QCOMPARE(left(), QStringList{u"old-but-used"_s});
    }
};

QTEST_GUILESS_MAIN(TestCoverCacheTrim)
#include "tst_cover_cache_trim.moc"
