/*
 * Checks a string cache limited both by entry count and by bytes: which entries give way, how
 * storing a key again renews its age, and what happens to values too large to keep. Each test
 * compares the surviving keys, found through keys(), and the byte total with the cost formula, so
 * an entry that left without giving its bytes back would show.
 */
#include "base/BoundedCache.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestBoundedCache : public QObject
{
    Q_OBJECT

    // Keys of one character cost 2 bytes, so a value of n characters costs 2 + 2n + 32.
    static BoundedCache<QString> cache(qsizetype entries, qint64 bytes) { return {entries, bytes, &textBytes}; }

    // The result follows the order of the candidates, not the age of the entries.
    static QStringList keys(const BoundedCache<QString> &c, const QStringList &candidates)
    {
        QStringList present;
        for (const QString &key : candidates) {
            if (c.contains(key))
                present.append(key);
        }
        return present;
    }

private Q_SLOTS:
    void dropsTheOldestFirst_data()
    {
        QTest::addColumn<qsizetype>("maxEntries");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QStringList>("kept");
        QTest::addRow("by entries") << qsizetype(3) << qint64(1 << 20) << QStringList{u"c"_s, u"d"_s, u"e"_s};
        // Each entry costs 2 + 20 + 32 = 54 bytes and the limit is 108, so exactly two fit.
        QTest::addRow("by bytes") << qsizetype(100) << qint64(2 * (2 + 2 * 10 + 32)) << QStringList{u"d"_s, u"e"_s};
    }
    void dropsTheOldestFirst()
    {
        QFETCH(qsizetype, maxEntries);
        QFETCH(qint64, maxBytes);
        QFETCH(QStringList, kept);
        BoundedCache<QString> c = cache(maxEntries, maxBytes);
        const QStringList all{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
        for (const QString &key : all)
            c.insert(key, QString(10, key.at(0)));
        QCOMPARE(keys(c, all), kept);
        QCOMPARE(c.size(), kept.size());
        QCOMPARE(c.bytes(), qint64(kept.size()) * (2 + 2 * 10 + 32));
        QCOMPARE(*c.find(u"e"_s), QString(10, u'e'));
        QVERIFY(!c.find(u"a"_s));
    }

    void storingAgainCountsAsNew()
    {
        BoundedCache<QString> c = cache(2, 1 << 20);
        c.insert(u"a"_s, u"1"_s);
        c.insert(u"b"_s, u"2"_s);
        c.insert(u"a"_s, u"3"_s); // "b" is the oldest now
        c.insert(u"c"_s, u"4"_s);
        QCOMPARE(keys(c, {u"a"_s, u"b"_s, u"c"_s}), (QStringList{u"a"_s, u"c"_s}));
        QCOMPARE(*c.find(u"a"_s), u"3"_s);
        // Two entries of 36 bytes make 72; the cost of the replaced value must have been taken
        // off.
        QCOMPARE(c.bytes(), qint64(2 * (2 + 2 + 32)));
    }

    void oversizedValuesAndRemoval()
    {
        // A value of 100 characters costs 2 + 200 + 32 = 234 bytes, over the limit alone, while
        // one of a single character costs 36.
        BoundedCache<QString> c = cache(10, 100);
        c.insert(u"a"_s, u"x"_s);
        c.insert(u"b"_s, QString(100, u'x')); // larger than the whole cache: not kept, nothing evicted
        QCOMPARE(keys(c, {u"a"_s, u"b"_s}), QStringList{u"a"_s});
        c.insert(u"a"_s, QString(100, u'x')); // replaced by a value that cannot be kept: gone
        QCOMPARE(c.size(), qsizetype(0));
        QCOMPARE(c.bytes(), qint64(0));

        c.insert(u"a"_s, u"1"_s);
        c.insert(u"b"_s, u"2"_s);
        c.insert(u"c"_s, u"1"_s);
        c.removeIf([](const QString &, const QString &value) { return value == u"1"; });
        QCOMPARE(keys(c, {u"a"_s, u"b"_s, u"c"_s}), QStringList{u"b"_s});
        c.remove(u"b"_s);
        // Removing a key that is not there must leave the totals untouched.
        c.remove(u"zz"_s);
        QCOMPARE(c.size(), qsizetype(0));
        QCOMPARE(c.bytes(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestBoundedCache)
#include "tst_bounded_cache.moc"
