#include "library/ProgressStore.h"
#include "storage/PreferencesStore.h"

#include "QmlSingletonLookup.h"
#include "TempDataHome.h"

#include <QSignalSpy>
#include <QDir>
#include <QPointer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

Episode episode(const QString &id)
{
    Episode e;
    e.id = id;
    return e;
}

QStringList keysOf(const QList<ProgressEntry> &entries)
{
    QStringList keys;
    for (const ProgressEntry &entry : entries)
        keys << entry.key;
    return keys;
}

} // namespace

class TestProgressStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<ProgressStore> m_store;
    qint64 m_clock = 1'700'000'000'000;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        m_preferences = std::make_unique<PreferencesStore>(m_home->path() + u"/prefs.json"_s);
        m_store = std::make_unique<ProgressStore>(m_preferences.get());
        m_store->setClockForTests([this] { return m_clock; });
    }
    void cleanup()
    {
        m_store.reset();
        m_preferences.reset();
        m_home.reset();
    }

    void thresholds_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("stored");
        QTest::addRow("59 s of 40 min") << qint64(59) << qint64(2400) << false;
        QTest::addRow("60 s") << qint64(60) << qint64(2400) << true;
        QTest::addRow("3480 of 3600") << qint64(3480) << qint64(3600) << true;
        QTest::addRow("3481 of 3600") << qint64(3481) << qint64(3600) << false;
        QTest::addRow("short title") << qint64(100) << qint64(150) << false;
    }
    void thresholds()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(bool, stored);
        m_store->recordProgress(u"filmes:1"_s, u"Duna"_s, u"http://s/1.mp4"_s, 600, 3600);
        QCOMPARE(m_store->positionOf(u"filmes:1"_s), 600);
        m_store->recordProgress(u"filmes:1"_s, u"Duna"_s, u"http://s/1.mp4"_s, position, duration);
        QCOMPARE(m_store->positionOf(u"filmes:1"_s), stored ? int(position) : 0);
        QCOMPARE(m_store->progressMap().size(), stored ? 1 : 0);
    }

    void zeroDurationRecordsNothing()
    {
        QSignalSpy revision(m_store.get(), &ProgressStore::progressRevisionChanged);
        m_store->recordProgress(u"filmes:1"_s, u"Duna"_s, u"u"_s, 600, 3600);
        m_store->recordProgress(u"filmes:1"_s, u"Duna"_s, u"u"_s, 900, 0);
        m_store->recordProgress(QString(), u"Duna"_s, u"u"_s, 900, 3600);
        QCOMPARE(m_store->positionOf(u"filmes:1"_s), 600);
        QCOMPARE(revision.size(), 1);
        QCOMPARE(m_store->progressRevision(), 1);
    }

    void storedFormAndRoundTrip()
    {
        m_store->recordProgress(u"episodio:77"_s, u"Série"_s, u"http://s/77.mkv"_s, 120, 2700, u"http://c/s.jpg"_s,
                                u"12"_s, u"T1 E3"_s);
        m_store->recordProgress(u"filmes:5"_s, u"Filme"_s, u"http://s/5.mp4"_s, 61, 5000);
        QCOMPARE(m_preferences->readText(u"progresso"_s).value(),
                 u"{\"episodio:77\":{\"k\":\"episodio:77\",\"n\":\"Série\",\"u\":\"http://s/77.mkv\",\"p\":120,\"d\":2700,"
                 "\"q\":1700000000000,\"c\":\"http://c/s.jpg\",\"s\":\"12\",\"st\":\"T1 E3\"},"
                 "\"filmes:5\":{\"k\":\"filmes:5\",\"n\":\"Filme\",\"u\":\"http://s/5.mp4\",\"p\":61,\"d\":5000,"
                 "\"q\":1700000000000}}"_s);
        const ProgressEntry episodeEntry = m_store->progressMap().value(u"episodio:77"_s).value();
        QCOMPARE(episodeEntry.seriesId, std::optional<QString>(u"12"_s));
        QCOMPARE(episodeEntry.subtitle, std::optional<QString>(u"T1 E3"_s));
    }

    void lenientAndStrictReading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("keys"); // the stored member names that are read
        QTest::addRow("not JSON") << u"{\"a\":"_s << QStringList{};
        QTest::addRow("a list") << u"[]"_s << QStringList{};
        QTest::addRow("missing members") << u"{\"x\":{}}"_s << QStringList{u"x"_s};
        QTest::addRow("position as text") << u"{\"x\":{\"k\":\"x\",\"p\":\"5\"}}"_s << QStringList{};
        QTest::addRow("cover as number") << u"{\"x\":{\"k\":\"x\",\"c\":5}}"_s << QStringList{};
        QTest::addRow("entry not an object") << u"{\"x\":{\"k\":\"x\"},\"y\":3,\"z\":{\"k\":\"z\"}}"_s
                                             << QStringList{u"x"_s, u"z"_s};
        QTest::addRow("one mistyped among good ones")
            << u"{\"a\":{\"k\":\"a\",\"p\":100},\"b\":{\"k\":\"b\",\"q\":1.5},\"c\":{\"k\":\"c\",\"s\":[7]},"
               "\"d\":{\"k\":\"d\",\"p\":200,\"st\":\"T1 E2\"}}"_s
            << QStringList{u"a"_s, u"d"_s};
    }
    void lenientAndStrictReading()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, keys);
        m_preferences->writeText(u"progresso"_s, stored);
        const ProgressMap map = m_store->progressMap();
        QStringList read;
        for (qsizetype i = 0; i < map.size(); ++i)
            read << map.keyAt(i);
        QCOMPARE(read, keys);
        if (keys == QStringList{u"x"_s}) {
            const ProgressEntry entry = map.entries().first();
            QCOMPARE(entry.key, u"null"_s);
            QCOMPARE(entry.url, u"null"_s);
            QCOMPARE(entry.position, 0);
        }
    }

    // A damaged entry is dropped; the history around it survives the next record.
    void recordKeepsTheReadableHistory()
    {
        m_preferences->writeText(u"progresso"_s,
                                 u"{\"filmes:1\":{\"k\":\"filmes:1\",\"n\":\"A\",\"u\":\"u\",\"p\":300,\"d\":3600,\"q\":5},"
                                 "\"filmes:2\":{\"k\":\"filmes:2\",\"p\":\"300\"},"
                                 "\"episodio:3\":{\"k\":\"episodio:3\",\"n\":\"S\",\"u\":\"u\",\"p\":400,\"d\":2400,\"q\":6,\"s\":\"9\"}}"_s);
        m_store->recordProgress(u"filmes:4"_s, u"D"_s, u"u"_s, 100, 3600);
        const ProgressMap map = m_store->progressMap();
        QCOMPARE(map.size(), 3);
        QCOMPARE(m_store->positionOf(u"filmes:1"_s), 300);
        QCOMPARE(m_store->positionOf(u"episodio:3"_s), 400);
        QCOMPARE(m_store->positionOf(u"filmes:4"_s), 100);
    }

    // A value that cannot be read at all must not block progress for good: the next record or removal
    // keeps it in a file of its own, says so on the console and starts a new map.
    void unreadableValueIsSetAsideAndANewMapStarts_data()
    {
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<bool>("clearing");
        const QString cut = u"{\"filmes:1\":{\"k\":\"filmes:1\",\"p\":300,\"d\":3600"_s;
        QTest::addRow("cut short, then a record") << cut << false;
        QTest::addRow("cut short, then Limpar") << cut << true;
        QTest::addRow("a list, then a record") << u"[1,2]"_s << false;
    }
    void unreadableValueIsSetAsideAndANewMapStarts()
    {
        QFETCH(QString, damaged);
        QFETCH(bool, clearing);
        m_preferences->writeText(u"progresso"_s, damaged);
        QSignalSpy revision(m_store.get(), &ProgressStore::progressRevisionChanged);
        QCOMPARE(m_store->positionOf(u"filmes:1"_s), 0);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^the stored progress cannot be read: kept aside as .*progresso\\.corrompido-.*\\.json"_s));
        if (clearing)
            m_store->removeAllHistory();
        else
            m_store->recordProgress(u"filmes:2"_s, u"B"_s, u"u"_s, 100, 3600);
        QCOMPARE(revision.size(), 1);
        QCOMPARE(m_store->progressMap().size(), clearing ? 0 : 1);
        QVERIFY(m_preferences->flush());
        const QStringList aside = QDir(m_home->path()).entryList({u"progresso.corrompido-*.json"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(m_home->path() + u'/' + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(kept.readAll()), damaged);
        QCOMPARE(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // Later records work as usual.
        m_store->recordProgress(u"filmes:3"_s, u"C"_s, u"u"_s, 200, 3600);
        QCOMPARE(m_store->positionOf(u"filmes:3"_s), 200);
    }

    // The stored address never carries the account's user name and password; entries stored with them
    // by an older version lose them the next time the map is written.
    void addressesAreStoredWithoutCredentials_data()
    {
        QTest::addColumn<QString>("played");
        QTest::addColumn<QString>("stored");
        QTest::addRow("movie") << u"http://tv.example:8080/movie/maria%20silva/s3nha%26%C3%A9/100001.mkv"_s
                               << u"http://tv.example:8080/movie/100001.mkv"_s;
        QTest::addRow("episode over https") << u"https://tv.example/series/ana/velha/900000001.mp4"_s
                                            << u"https://tv.example/series/900000001.mp4"_s;
        QTest::addRow("redirect target with a token") << u"http://cdn.example/hls/1001/index.m3u8?token=abc"_s
                                                      << u"http://cdn.example/hls/1001/index.m3u8"_s;
        QTest::addRow("user info") << u"http://ana:velha@tv.example/filme.mp4"_s << u"http://tv.example/filme.mp4"_s;
        QTest::addRow("not an address") << u"u"_s << u"u"_s;
    }
    void addressesAreStoredWithoutCredentials()
    {
        QFETCH(QString, played);
        QFETCH(QString, stored);
        m_preferences->writeText(u"progresso"_s,
                                 u"{\"filmes:9\":{\"k\":\"filmes:9\",\"n\":\"Velho\",\"u\":\"%1\",\"p\":300,\"d\":3600,\"q\":5}}"_s.arg(played));
        m_store->recordProgress(u"episodio:1"_s, u"Série"_s, played, 300, 3600, std::nullopt, u"7"_s, u"T1 E1"_s);
        const ProgressMap map = m_store->progressMap();
        QCOMPARE(map.value(u"episodio:1"_s)->url, stored);
        QCOMPARE(map.value(u"filmes:9"_s)->url, stored); // the older entry, stripped as the map was written
        QVERIFY(m_preferences->flush());
        QFile file(m_preferences->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for (const QByteArray &secret : {QByteArray("s3nha"), QByteArray("maria"), QByteArray("velha"), QByteArray("token")})
            QVERIFY2(!text.contains(secret), text.constData());
    }

    void keepsTheSixtyMostRecent()
    {
        for (int i = 0; i < 60; ++i) {
            m_clock = 1000 + (i * 7919) % 60; // distinct, not in key order
            m_store->recordProgress(u"filmes:%1"_s.arg(i), u"F"_s, u"u"_s, 100, 3600);
        }
        QCOMPARE(m_store->progressMap().size(), 60);
        QString oldest;
        qint64 oldestAt = std::numeric_limits<qint64>::max();
        for (const ProgressEntry &entry : m_store->progressMap()) {
            if (entry.watchedAt < oldestAt) {
                oldestAt = entry.watchedAt;
                oldest = entry.key;
            }
        }
        m_clock = 5000;
        m_store->recordProgress(u"filmes:novo"_s, u"F"_s, u"u"_s, 100, 3600);
        const ProgressMap map = m_store->progressMap();
        QCOMPARE(map.size(), 60);
        QVERIFY(!map.contains(oldest));
        QVERIFY(map.contains(u"filmes:novo"_s));
        // Updating an existing title does not evict anything.
        m_store->recordProgress(u"filmes:novo"_s, u"F"_s, u"u"_s, 200, 3600);
        QCOMPARE(m_store->progressMap().size(), 60);
    }

    void continueWatching()
    {
        m_clock = 1000; // yesterday's episode
        m_store->recordProgress(u"episodio:1"_s, u"Série A"_s, u"u"_s, 100, 2700, std::nullopt, u"s1"_s, u"T1 E1"_s);
        m_clock = 2000;
        m_store->recordProgress(u"filmes:10"_s, u"Filme"_s, u"u"_s, 900, 3600);
        m_clock = 3000; // today's episode of the same series
        m_store->recordProgress(u"episodio:2"_s, u"Série A"_s, u"u"_s, 200, 2700, std::nullopt, u"s1"_s, u"T1 E2"_s);
        m_clock = 4000;
        m_store->recordProgress(u"filmes:99"_s, u"Sumiu"_s, u"u"_s, 900, 3600);

        QCOMPARE(keysOf(m_store->continueEntries()), QStringList({u"filmes:99"_s, u"episodio:2"_s, u"filmes:10"_s}));
        QCOMPARE(m_store->seriesHistoryCount(), 2);
        QCOMPARE(m_store->movieHistoryCount(), 2);
        QCOMPARE(m_store->allHistoryCount(), 4);

        const Catalog movies = Catalog::fromItems(
            CatalogKind::filmes, 0, {},
            {CatalogItem(CatalogKind::filmes, u"5"_s, u"Outro"_s), CatalogItem(CatalogKind::filmes, u"10"_s, u"Filme"_s)});
        const auto movieItems = m_store->continueItems(CatalogKind::filmes, movies);
        QCOMPARE(movieItems.size(), 1); // filmes:99 is no longer in the catalog
        QCOMPARE(movieItems.first().first.id(), u"10"_s);
        QCOMPARE(movieItems.first().second, 0.25);

        const Catalog series = Catalog::fromItems(CatalogKind::series, 0, {},
                                                  {CatalogItem(CatalogKind::series, u"s1"_s, u"Série A"_s)});
        const auto seriesItems = m_store->continueItems(CatalogKind::series, series);
        QCOMPARE(seriesItems.size(), 1);
        QCOMPARE(seriesItems.first().second, 200.0 / 2700.0);

        const ProgressMap map = m_store->progressMap();
        QCOMPARE(ProgressStore::lastWatched({episode(u"1"_s), episode(u"2"_s), episode(u"3"_s)}, map)->id, u"2"_s);
        QVERIFY(!ProgressStore::lastWatched({episode(u"3"_s)}, map));

        m_store->removeSeriesHistory();
        QCOMPARE(keysOf(m_store->continueEntries()), QStringList({u"filmes:99"_s, u"filmes:10"_s}));
        m_store->removeAllHistory();
        QCOMPARE(m_store->allHistoryCount(), 0);
    }

    void lastWatchedTieGoesToTheFirstEpisode()
    {
        m_store->recordProgress(u"episodio:b"_s, u"S"_s, u"u"_s, 100, 2700, std::nullopt, u"s"_s);
        m_store->recordProgress(u"episodio:a"_s, u"S"_s, u"u"_s, 100, 2700, std::nullopt, u"s"_s);
        const ProgressMap map = m_store->progressMap();
        QCOMPARE(ProgressStore::lastWatched({episode(u"a"_s), episode(u"b"_s)}, map)->id, u"a"_s);
        QCOMPARE(ProgressStore::lastWatched({episode(u"b"_s), episode(u"a"_s)}, map)->id, u"b"_s);
    }

    void qmlSeesTheProcessStoreAndLeavesItAlive()
    {
        // QML gets the store C++ uses and does not own it: it outlives the engine, and it keeps
        // writing through the process-wide preferences.
        QPointer<ProgressStore> store = &ProgressStore::instance();
        const QmlSingletonLookup seen = lookUpQmlSingleton("ProgressStore");
        QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
        QCOMPARE(seen.object, static_cast<const QObject *>(store.data()));
        QVERIFY(store);
        store->recordProgress(u"filmes:77"_s, u"Filme"_s, u"u"_s, 600, 5400);
        const std::optional<QString> saved = PreferencesStore::instance().readText(u"progresso"_s);
        QVERIFY(saved && saved->contains(u"filmes:77"_s));
    }
};

QTEST_GUILESS_MAIN(TestProgressStore)
#include "tst_progress_store.moc"
