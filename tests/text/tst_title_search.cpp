/*
 * Checks title search and grouping by title on catalogs built in memory from plain name lists. A
 * name's position in its list is also the row number expected back, so results compare directly
 * with indexes. Fixed tables cover the folding and trimming cases, while two tests build random
 * names and compare the indexed answer with a slow one computed here through searchFold or
 * matchKey. Those two prove only that index and function agree, so the functions themselves need
 * their own tests.
 */
#include "text/TitleSearch.h"
#include "text/TitleText.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Apart from the id and the name the items are identical, so a difference in results can come only
// from the name or the row.
CatalogItem movie(int id, const QString &name)
{
    return CatalogItem(CatalogKind::filmes, QString::number(id), name, std::nullopt, u"mp4"_s, u"1"_s, 0);
}

Catalog catalogOf(const QStringList &names)
{
    QList<CatalogItem> items;
    for (qsizetype i = 0; i < names.size(); ++i)
        items.append(movie(int(i), names[i]));
    return Catalog::fromItems(CatalogKind::filmes, 0, {}, items);
}

QStringList namesOf(const QList<CatalogItem> &items)
{
    QStringList names;
    for (const CatalogItem &item : items)
        names << item.name();
    return names;
}

} // namespace

class TestTitleSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsFoldedSubstrings_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("plain") << u"pokemon"_s << QStringList{u"Pokémon: O Filme "_s};
        QTest::addRow("upper accented") << u"POKÉ"_s << QStringList{u"Pokémon: O Filme "_s};
        // The folded name "pokemon: o filme" still holds "n: o", so folding must not drop the
        // colon or the space.
        QTest::addRow("punctuation kept") << u"n: o"_s << QStringList{u"Pokémon: O Filme "_s};
        QTest::addRow("spaces around the query") << u"  acao  "_s << QStringList{u"Ação HD"_s, u"AÇÃO 2"_s};
        // "Ação HD" and "AÇÃO 2" are neighbours: their folded names put end to end would read
        // "hdacao" and match "hdac", so the boundary between names has to stop a match.
        QTest::addRow("not across names") << u"hdaç"_s << QStringList{};
        QTest::addRow("query trimmed too") << u"filme "_s << QStringList{u"Pokémon: O Filme "_s};
        QTest::addRow("emoji") << u"🎬"_s << QStringList{u"🎬 Cine"_s};
        QTest::addRow("empty after folding") << u"   "_s << QStringList{};
    }
    void findsFoldedSubstrings()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const QStringList names = {u"Pokémon: O Filme "_s, u"Ação HD"_s, u"AÇÃO 2"_s, u"🎬 Cine"_s, u"Duna"_s};
        const Catalog catalog = catalogOf(names);
        QCOMPARE(namesOf(searchCatalog(catalog, query)), found);
        // The overload for a plain item list has no catalog to ask, yet must give the same items
        // in the same order.
        QCOMPARE(namesOf(searchCatalog(catalog.itemList(), query)), found);
    }

    // Of the 1500 names 500 start with "Filme", at rows 0, 3, 6 and so on, so the limit of 300
    // cuts the result. Match k must be row 3k, which makes the last one row 897.
    void stopsAtThreeHundredInCatalogOrder()
    {
        QStringList names;
        for (int i = 0; i < 1500; ++i)
            names << (i % 3 == 0 ? u"Filme %1"_s.arg(i) : u"Série %1"_s.arg(i));
        const Catalog catalog = catalogOf(names);
        const QList<qsizetype> rows = searchCatalogRows(catalog, u"fil"_s);
        QCOMPARE(rows.size(), 300);
        for (qsizetype k = 0; k < rows.size(); ++k)
            QCOMPARE(rows[k], k * 3);
        QCOMPARE(searchCatalog(catalog.itemList(), u"fil"_s).size(), 300);
    }

    // The indexed search must give exactly what folding every name would give.
    void indexedSearchEqualsFoldingEveryName()
    {
        // Some of these change length when folded, such as "İ", which becomes two units, and one
        // is a real null character inside the name. An index that maps text offsets back to rows
        // must survive both.
        const QStringList words = {u"Ação"_s, u"amor"_s, u"ÉPICO"_s, u"noite"_s, u"A"_s, u"é"_s, u"Ñ"_s, u"ü"_s,
                                   u"2021"_s, u"(HD)"_s, u" "_s, u"-"_s, u"İ"_s, u"😀"_s, u"ß"_s, u"\u0000"_s};
        // The fixed seed gives the same names on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        QStringList names;
        for (int i = 0; i < 3000; ++i) {
            QString name;
            // The upper bound is exclusive, so a name has one to five words. About half are
            // followed by a space, which yields glued words as well as names ending in a space.
            for (int k = random.bounded(1, 6); k > 0; --k)
                name += words[random.bounded(words.size())] + (random.bounded(2) ? u" "_s : QString());
            names << name;
        }
        const Catalog catalog = catalogOf(names);
        const QStringList queries = {u"ac"_s,  u"AÇ"_s, u"o a"_s,      u"e"_s,         u"  n "_s, u"2021 (h"_s,
                                     u"i̇"_s, u"😀 "_s, u"\u0000 "_s, u"xyz"_s,        u"ü"_s,    u"a\u0000"_s};
        for (const QString &query : queries) {
            QList<qsizetype> expected;
            const QString q = searchFold(query);
            // A query that folds to nothing skips the loop and expects no rows, since contains()
            // with an empty string would otherwise accept all names. The limit of 300 mirrors the
            // search's own.
            for (qsizetype row = 0; row < names.size() && expected.size() < 300 && !q.isEmpty(); ++row) {
                if (searchFold(names[row]).contains(q))
                    expected.append(row);
            }
            QCOMPARE(searchCatalogRows(catalog, query), expected);
        }
    }

    void searchQueryLength_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("searches");
        QTest::addRow("one letter") << u"a"_s << false;
        // Length counts after trimming: five characters with one letter are still too short to
        // search.
        QTest::addRow("one letter with spaces") << u"  a  "_s << false;
        QTest::addRow("two letters") << u"ab"_s << true;
        QTest::addRow("empty") << QString() << false;
    }
    void searchQueryLength()
    {
        QFETCH(QString, query);
        QFETCH(bool, searches);
        QCOMPARE(isSearchQuery(query), searches);
    }

    // The index keys names from their stored UTF-8 with a fast path, and large catalogs in slices on
    // several threads; it must group exactly as matchKey of the decoded names does.
    void porNomeEqualsGroupingByMatchKey_data()
    {
        QTest::addColumn<int>("size");
        QTest::addRow("one slice") << 4000;
        QTest::addRow("sliced") << 60000;
    }
    void porNomeEqualsGroupingByMatchKey()
    {
        QFETCH(int, size);
        // Several pieces fold alike, such as "Ação", "acao" and "AÇÃO", so many rows share a key.
        // Others, such as "-" and "日本", leave nothing in it, so names made of them alone share the
        // empty key.
        const QStringList words = {u"Ação"_s, u"acao"_s, u"AÇÃO"_s, u"(2020)"_s, u"[HD]"_s, u"HD"_s, u"dub"_s, u"İ"_s,
                                   u"\u212A"_s, u"k"_s, u"Ñ"_s, u"n"_s, u"😀"_s, u"-"_s, u"\u00A0"_s, u"日本"_s, u"ß"_s};
        QRandomGenerator random(11);
        QStringList names;
        for (int i = 0; i < size; ++i) {
            QString name;
            for (int k = random.bounded(1, 5); k > 0; --k)
                name += words[random.bounded(words.size())] + (random.bounded(3) ? u" "_s : QString());
            names << name;
        }
        const Catalog catalog = catalogOf(names);
        QHash<QString, QList<quint32>> expected;
        // Rows are appended in ascending order, so the list comparison below also fixes the order
        // porNomeRows must return.
        for (qsizetype row = 0; row < names.size(); ++row)
            expected[matchKey(names[row])].append(quint32(row));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(porNomeRows(catalog, it.key()), it.value());
        // A key holds just a to z, digits and single spaces, so this accented text can equal no
        // name's key.
        QVERIFY(porNomeRows(catalog, u"não é chave"_s).isEmpty());
    }

    void porNomeGroupsByMatchKey()
    {
        const Catalog catalog = catalogOf({u"Duna (2021)"_s, u"Tenet"_s, u"DUNA 4K"_s, u"Duna [1984]"_s, u"Dunas"_s});
        QCOMPARE(porNomeRows(catalog, u"duna"_s), QList<quint32>({0, 2, 3}));
        QCOMPARE(namesOf(porNome(catalog, u"tenet"_s)), QStringList{u"Tenet"_s});
        // The whole key must be equal: "dun" is a prefix of "duna" and finds nothing, just as
        // "Dunas" stays out of the group above.
        QVERIFY(porNome(catalog, u"dun"_s).isEmpty());
        QVERIFY(porNome(catalog, QString()).isEmpty());

        // A reloaded catalog answers from its own index.
        const Catalog reloaded = catalogOf({u"Tenet"_s, u"Duna"_s});
        QCOMPARE(porNomeRows(reloaded, u"duna"_s), QList<quint32>({1}));
        // The first catalog is asked again after the second, so an index shared by both and
        // replaced on reload would fail here.
        QCOMPARE(porNomeRows(catalog, u"duna"_s), QList<quint32>({0, 2, 3}));
        QVERIFY(porNome(Catalog(), u"duna"_s).isEmpty());
        QVERIFY(searchCatalog(Catalog(), u"duna"_s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTitleSearch)
#include "tst_title_search.moc"
