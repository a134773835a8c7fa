/*
 * Checks the favourites list and the JSON text it is kept as, under the key "favoritos" of the
 * preferences. The tests either toggle items and read the stored text back, or write a text first
 * and see what a store makes of it after loadNow(). Two orders are in play: the stored text and
 * keys() run from oldest to newest, while favouritesOf() gives one kind, newest first. A store and
 * the preferences below it are locals of each test, so a second pair on the same path stands for a
 * restart.
 */
#include "library/FavouritesStore.h"
#include "storage/PreferencesStore.h"

#include "QmlSingletonLookup.h"
#include "TempDataHome.h"

#include <QSignalSpy>
#include <QPointer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The cover is derived from the id, and the category "5" and the added time are fixed, so the
// stored text can be compared letter by letter.
CatalogItem item(CatalogKind kind, const QString &id, const QString &name = u"Nome"_s)
{
    return CatalogItem(kind, id, name, u"http://c/"_s + id, std::nullopt, u"5"_s, 1700000000);
}

QStringList keysOf(const QList<CatalogItem> &items)
{
    QStringList keys;
    for (const CatalogItem &i : items)
        keys << i.key();
    return keys;
}

} // namespace

class TestFavouritesStore : public QObject
{
    Q_OBJECT

    QString path() const { return m_home->path() + u"/prefs.json"_s; }

private Q_SLOTS:
    // A new folder per test and data row, so no prefs.json is left from the one before.
    void init() { m_home = std::make_unique<TempDataHome>(); }
    // Runs after the test function has returned, when its local stores are already gone.
    void cleanup() { m_home.reset(); }

    void togglesAndOrders()
    {
        PreferencesStore preferences(path());
        FavouritesStore store(&preferences);
        QSignalSpy changed(&store, &FavouritesStore::changed);
        store.loadNow();
        QCOMPARE(changed.size(), 1); // told even when nothing was stored

        const CatalogItem a = item(CatalogKind::filmes, u"1"_s);
        const CatalogItem b = item(CatalogKind::filmes, u"2"_s);
        const CatalogItem channelOne = item(CatalogKind::canais, u"1"_s);
        store.toggle(a);
        store.toggle(b);
        store.toggle(channelOne);
        QVERIFY(store.isFavourite(a));
        QVERIFY(store.isFavouriteKey(u"canais:1"_s)); // same id, other kind: its own favourite
        QCOMPARE(keysOf(store.favouritesOf(CatalogKind::filmes)), QStringList({u"filmes:2"_s, u"filmes:1"_s}));

        // Removing and marking again makes it the newest.
        store.toggle(a);
        QVERIFY(!store.isFavourite(a));
        store.toggle(a);
        QCOMPARE(keysOf(store.favouritesOf(CatalogKind::filmes)), QStringList({u"filmes:1"_s, u"filmes:2"_s}));
        // One signal from the load and five from the toggles.
        QCOMPARE(changed.size(), 6);

        // Toggling a non-favourite twice leaves the stored list as it was.
        const QString before = preferences.readText(u"favoritos"_s).value();
        // The two items are separate objects; the second call finds the first by kind and id.
        store.toggle(item(CatalogKind::series, u"9"_s));
        store.toggle(item(CatalogKind::series, u"9"_s));
        QCOMPARE(preferences.readText(u"favoritos"_s).value(), before);
        // Oldest first: item 1 was removed and marked again, so it is now last. In "t", 0 is
        // canais, 1 filmes and 2 series. The extension and rating, which these items lack, are
        // left out of the record.
        QCOMPARE(before,
                 u"[{\"i\":\"2\",\"n\":\"Nome\",\"t\":1,\"c\":\"http://c/2\",\"g\":\"5\",\"a\":1700000000},"
                 "{\"i\":\"1\",\"n\":\"Nome\",\"t\":0,\"c\":\"http://c/1\",\"g\":\"5\",\"a\":1700000000},"
                 "{\"i\":\"1\",\"n\":\"Nome\",\"t\":1,\"c\":\"http://c/1\",\"g\":\"5\",\"a\":1700000000}]"_s);
    }

    // The inner block destroys the first store and its preferences, so the second pair has just
    // the file to go by.
    void survivesARestart()
    {
        {
            PreferencesStore preferences(path());
            FavouritesStore store(&preferences);
            store.loadNow();
            store.toggle(item(CatalogKind::series, u"7"_s, u"Série Ç"_s));
            store.toggle(CatalogItem(CatalogKind::canais, u"3"_s, u"Globo"_s));
        }
        PreferencesStore preferences(path());
        FavouritesStore store(&preferences);
        QVERIFY(store.favouritesOf(CatalogKind::series).isEmpty()); // nothing before the load
        store.loadNow();
        const auto series = store.favouritesOf(CatalogKind::series);
        QCOMPARE(series.size(), 1);
        QCOMPARE(series.first().name(), u"Série Ç"_s);
        QCOMPARE(series.first().icon(), std::optional<QString>(u"http://c/7"_s));
        // A missing cover comes back as no value, not as an empty text.
        QCOMPARE(store.favouritesOf(CatalogKind::canais).first().icon(), std::nullopt);
    }

    void readsStoredRecordsLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("keys");
        // The bare 7 is skipped and reading goes on after it. The numeric id 2 is accepted and
        // becomes the text "2".
        QTest::addRow("third element not an object")
            << u"[{\"i\":\"1\",\"n\":\"A\",\"t\":1},{\"i\":2,\"n\":\"B\",\"t\":2},7,{\"i\":\"3\",\"n\":\"C\",\"t\":1}]"_s
            << QStringList{u"filmes:1"_s, u"series:2"_s, u"filmes:3"_s};
        // The text breaks off inside the third record; the two complete ones before it are kept.
        QTest::addRow("truncated text") << u"[{\"i\":\"1\",\"n\":\"A\",\"t\":1},{\"i\":\"2\",\"n\":\"B\",\"t\":0},{\"i\":\"3\",\"n"_s
                                        << QStringList{u"filmes:1"_s, u"canais:2"_s};
        // Kinds run from 0 to 2, so a 3 drops the record.
        QTest::addRow("kind out of range") << u"[{\"i\":\"1\",\"n\":\"A\",\"t\":1},{\"i\":\"2\",\"n\":\"B\",\"t\":3}]"_s
                                           << QStringList{u"filmes:1"_s};
        // Unlike the id, the kind has to be a number: "1" as text is not converted.
        QTest::addRow("kind as text") << u"[{\"i\":\"1\",\"n\":\"A\",\"t\":\"1\"}]"_s << QStringList{};
        QTest::addRow("duplicate keeps first position")
            << u"[{\"i\":\"1\",\"n\":\"A\",\"t\":1},{\"i\":\"2\",\"n\":\"B\",\"t\":1},{\"i\":\"1\",\"n\":\"A2\",\"t\":1}]"_s
            << QStringList{u"filmes:1"_s, u"filmes:2"_s};
        // A wrong type in an optional member costs that member, not the whole record.
        QTest::addRow("cover, extension, rating not texts")
            << u"[{\"i\":\"1\",\"n\":\"A\",\"t\":1,\"c\":5},{\"i\":\"2\",\"n\":\"B\",\"t\":1,\"e\":{\"x\":1},\"r\":7.5},"
               "{\"i\":\"3\",\"n\":\"C\",\"t\":0,\"r\":[\"8\"]},{\"i\":\"4\",\"n\":\"D\",\"t\":2,\"c\":false}]"_s
            << QStringList{u"filmes:1"_s, u"filmes:2"_s, u"canais:3"_s, u"series:4"_s};
        // Valid JSON, but an object where a list is expected, so it reads as no favourites.
        QTest::addRow("not a list") << u"{\"i\":\"1\"}"_s << QStringList{};
        QTest::addRow("empty text") << QString() << QStringList{};
        QTest::addRow("garbage") << u"\u00ff\u00fe"_s << QStringList{};
    }
    void readsStoredRecordsLeniently()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, keys);
        PreferencesStore preferences(path());
        preferences.writeText(u"favoritos"_s, stored);
        FavouritesStore store(&preferences);
        store.loadNow();
        QCOMPARE(store.keys(), keys);
    }

    // Records that cannot be read (a later version's kind, a mistyped member) are skipped, not the end
    // of the list; a toggle writes them back as they were.
    void unreadableRecordsAreSkippedAndKept()
    {
        PreferencesStore preferences(path());
        // The first has an unknown kind, the second an added time that isn't a whole number. They
        // are kept as exact bytes because the saved text is searched for them unchanged.
        const QByteArray odd1 = R"({"i":"2","n":"B","t":3})";
        const QByteArray odd2 = R"({"i":"3","n":"C","t":1,"a":1.5})";
        preferences.writeText(u"favoritos"_s, QString::fromUtf8("[{\"i\":\"1\",\"n\":\"A\",\"t\":1}," + odd1 + ','
                                                                 + odd2 + ",{\"i\":\"4\",\"n\":\"D\",\"t\":0}]"));
        FavouritesStore store(&preferences);
        // Has to be set before the load. It also makes the test fail if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "skipped 2 unreadable stored favourites; they are kept as stored");
        store.loadNow();
        QCOMPARE(store.keys(), QStringList({u"filmes:1"_s, u"canais:4"_s}));

        // One toggle adds and the other removes, so both ways of rewriting the list have to carry
        // the unreadable records along.
        store.toggle(item(CatalogKind::series, u"5"_s));
        store.toggle(item(CatalogKind::filmes, u"1"_s));
        const QByteArray saved = preferences.readText(u"favoritos"_s)->toUtf8();
        QVERIFY2(saved.contains(odd1) && saved.contains(odd2), saved.constData());
        // A second store reads what the first one wrote: still two records skipped, and both
        // toggles in effect.
        FavouritesStore reread(&preferences);
        QTest::ignoreMessage(QtWarningMsg, "skipped 2 unreadable stored favourites; they are kept as stored");
        reread.loadNow();
        QCOMPARE(reread.keys(), QStringList({u"canais:4"_s, u"series:5"_s}));
    }

    // Numbers given for the id and category become texts. A missing added time reads as 0, a
    // missing cover as no value and a missing category as an empty text.
    void storedRecordDefaults()
    {
        PreferencesStore preferences(path());
        preferences.writeText(u"favoritos"_s, u"[{\"i\":5,\"n\":\"S\",\"t\":2},{\"i\":\"1\",\"n\":\"A\",\"t\":1,\"a\":1,\"g\":7}]"_s);
        FavouritesStore store(&preferences);
        store.loadNow();
        // value(0) gives a default item when the list is empty, so a failed load ends in a failed
        // comparison and not in a crash.
        const CatalogItem series = store.favouritesOf(CatalogKind::series).value(0);
        QCOMPARE(series.id(), u"5"_s);
        QCOMPARE(series.added(), 0);
        QCOMPARE(series.icon(), std::nullopt);
        QCOMPARE(series.categoryId(), QString());
        QCOMPARE(store.favouritesOf(CatalogKind::filmes).value(0).categoryId(), u"7"_s);
    }

    // A mistyped optional member counts as absent; the texts beside it are kept.
    void mistypedOptionalMembersReadAsNone()
    {
        PreferencesStore preferences(path());
        preferences.writeText(u"favoritos"_s,
                              u"[{\"i\":\"1\",\"n\":\"A\",\"t\":1,\"c\":5,\"e\":\"mkv\",\"r\":null},"
                              "{\"i\":\"2\",\"n\":\"B\",\"t\":1,\"c\":\"http://c/2\",\"e\":[],\"r\":8}]"_s);
        FavouritesStore store(&preferences);
        store.loadNow();
        // Newest first, so movies[1] is the record with id 1 and movies[0] the one with id 2.
        const QList<CatalogItem> movies = store.favouritesOf(CatalogKind::filmes);
        QCOMPARE(movies.size(), 2);
        QCOMPARE(movies[1].icon(), std::nullopt);
        QCOMPARE(movies[1].extension(), std::optional<QString>(u"mkv"_s));
        QCOMPARE(movies[0].icon(), std::optional<QString>(u"http://c/2"_s));
        QCOMPARE(movies[0].extension(), std::nullopt);
        QCOMPARE(movies[0].rating(), std::nullopt);
    }

    // A toggle before the stored list was read must not overwrite it.
    void toggleBeforeLoadKeepsStoredFavourites()
    {
        PreferencesStore preferences(path());
        preferences.writeText(u"favoritos"_s, u"[{\"i\":\"1\",\"n\":\"A\",\"t\":1}]"_s);
        FavouritesStore store(&preferences);
        // Called without loadNow() on purpose. The stored favourite must come in first and the new
        // one after it, in memory as well as in the stored text.
        store.toggle(item(CatalogKind::filmes, u"2"_s));
        QCOMPARE(store.keys(), QStringList({u"filmes:1"_s, u"filmes:2"_s}));
        QVERIFY(preferences.readText(u"favoritos"_s)->contains(u"\"i\":\"1\""_s));
    }

    void qmlSeesTheProcessStoreAndLeavesItAlive()
    {
        // QML gets the store C++ uses and does not own it: it outlives the engine, and it keeps
        // writing through the process-wide preferences.
        QPointer<FavouritesStore> store = &FavouritesStore::instance();
        const QmlSingletonLookup seen = lookUpQmlSingleton("FavouritesStore");
        QVERIFY2(seen.error.isEmpty(), qPrintable(seen.error));
        QCOMPARE(seen.object, static_cast<const QObject *>(store.data()));
        QVERIFY(store);
        store->toggle(item(CatalogKind::filmes, u"77"_s));
        // Read through the process-wide preferences, since the shared store is not tied to a local
        // PreferencesStore as in the other tests.
        const std::optional<QString> saved = PreferencesStore::instance().readText(u"favoritos"_s);
        QVERIFY(saved && saved->contains(u"\"i\":\"77\""_s));
    }

private:
    std::unique_ptr<TempDataHome> m_home;
};

QTEST_GUILESS_MAIN(TestFavouritesStore)
#include "tst_favourites_store.moc"
