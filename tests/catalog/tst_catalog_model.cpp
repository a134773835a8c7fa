/*
 * Checks the catalog held in memory and the compact JSON form of its items. sample() shows the
 * order a builder is used in: add the items, sort them, add the categories with totals counted
 * from those items, then build. Several tests read that one catalog; the test of adult categories
 * builds its own and then asks the parental lock about it. The last test is driven by a table and
 * takes items from JSON text to an object and back.
 */
#include "catalog/Catalog.h"
#include "catalog/CatalogBuilder.h"
#include "catalog/CatalogItemJson.h"
#include "base/JsonText.h"
#include "settings/ParentalLock.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

class TestCatalogModel : public QObject
{
    Q_OBJECT

    static Catalog sample()
    {
        CatalogBuilder builder(CatalogKind::filmes);
        // The arguments are kind, id, name, icon, extension, category id, time added and rating.
        builder.addItem(CatalogKind::filmes, "1", "Alpha", std::nullopt, "mp4", "10", 100, std::nullopt);
        builder.addItem(CatalogKind::filmes, "2", "Ação é bom", "http://x/a.jpg", "mkv", "20", 300, "7.5");
        builder.addItem(CatalogKind::filmes, "3", "Gamma", std::nullopt, "", "10", 200, std::nullopt);
        // Differs from item 3 in having no extension at all rather than an empty one, and shares
        // the time 300 with item 2 to test the order of equal times.
        builder.addItem(CatalogKind::filmes, "4", "Delta", std::nullopt, std::nullopt, "", 300, std::nullopt);
        // The times 100, 300, 200, 300 of items 1 to 4 give the order 2, 4, 3, 1.
        builder.sortNewestFirst();
        // Counted after all items are in: items 1 and 3 make 2 for this category, and item 2 makes
        // 1 for the next.
        builder.addCategory({u"10"_s, u"Dez"_s, builder.countOfCategory("10")});
        builder.addCategory({u"20"_s, u"Vinte"_s, builder.countOfCategory("20")});
        return builder.build(1'700'000'000'000);
    }

private Q_SLOTS:
    void itemsKeepTheirFieldsAndOrder()
    {
        const Catalog catalog = sample();
        QCOMPARE(catalog.size(), 4);
        QStringList ids;
        for (const CatalogItem &item : catalog.items())
            ids << item.id();
        QCOMPARE(ids, QStringList({u"2"_s, u"4"_s, u"3"_s, u"1"_s})); // stable: equal times keep their order

        const CatalogItem accented = catalog.item(0);
        QCOMPARE(accented.name(), u"Ação é bom"_s);
        QCOMPARE(accented.icon(), u"http://x/a.jpg"_s);
        QCOMPARE(accented.extension(), u"mkv"_s);
        QCOMPARE(accented.rating(), u"7.5"_s);
        QCOMPARE(accented.categoryId(), u"20"_s);
        QCOMPARE(accented.added(), 300);
        QCOMPARE(accented.key(), u"filmes:2"_s);

        const CatalogItem noExtension = catalog.item(1);
        // An absent text is an empty optional, while a missing category id is simply an empty
        // string.
        QVERIFY(!noExtension.extension());
        QVERIFY(!noExtension.icon());
        QVERIFY(!noExtension.rating());
        QCOMPARE(noExtension.categoryId(), QString());
        QCOMPARE(catalog.item(2).extension(), QString()); // present but empty is not none

        QCOMPARE(catalog.categories().at(0).total, 2);
        QCOMPARE(catalog.loadedAt(), QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
    }

    void itemsOfCategoryFollowItemOrder()
    {
        const Catalog catalog = sample();
        // Follows the catalog's order, so item 3 with time 200 comes before item 1 with time 100.
        const auto ten = catalog.itemsOfCategory(u"10");
        QCOMPARE(ten.size(), 2);
        QCOMPARE(ten.at(0).id(), u"3"_s);
        QCOMPARE(ten.at(1).id(), u"1"_s);
        QVERIFY(catalog.itemsOfCategory(u"99").isEmpty());
        // An item without a category is found under the empty id; here that is item 4.
        QCOMPARE(catalog.itemsOfCategory(u"").size(), 1);
    }

    void sameEntryMeansKindAndId()
    {
        const Catalog catalog = sample();
        const CatalogItem standalone(CatalogKind::filmes, u"2"_s, u"other"_s);
        // The names differ, yet the two are equal, since kind and id alone decide.
        QCOMPARE(catalog.item(0), standalone);
        QVERIFY(!(CatalogItem(CatalogKind::canais, u"2"_s, u"x"_s) == standalone));
        // Equal items must have equal hashes, or sets and hash tables would hold the same title
        // twice.
        QCOMPARE(qHash(catalog.item(0)), qHash(standalone));
        QCOMPARE(catalog.item(0).withName(u"Novo"_s).name(), u"Novo"_s);
    }

    // A fresh install: no PIN stored, so nothing has made the lock yet when the first catalog is read.
    // The catalog must find its adult categories by itself, and the lock made afterwards must hide them.
    void adultCategoriesNeedNoLockFirst()
    {
        CatalogBuilder builder(CatalogKind::filmes);
        builder.addItem(CatalogKind::filmes, "1", "Filme", std::nullopt, "mp4", "10", 100, std::nullopt);
        builder.addItem(CatalogKind::filmes, "2", "Proibido", std::nullopt, "mp4", "20", 200, std::nullopt);
        builder.addItem(CatalogKind::filmes, "3", "Quente", std::nullopt, "mp4", "30", 300, std::nullopt);
        // The totals are written by hand here, one item for each category.
        builder.addCategory({u"10"_s, u"Ação"_s, 1});
        builder.addCategory({u"20"_s, u"Adultos"_s, 1});
        builder.addCategory({u"30"_s, u"18+ Hot"_s, 1});
        const Catalog catalog = builder.build(0);

        QCOMPARE(catalog.adultCategoryIds(), QSet<QString>({u"20"_s, u"30"_s}));
        QVERIFY(catalog.isAdultCategory(u"20"_s));
        QVERIFY(!catalog.isAdultCategory(u"10"_s));

        // The lock must be asked for only after the catalog is built and its adult categories are
        // checked; an earlier call would defeat the test.
        const ParentalLock &lock = ParentalLock::instance();
        // Without a stored PIN the lock still counts as locked, so the adult categories are
        // hidden.
        QVERIFY(!lock.isUnlocked());
        QVERIFY(lock.isHiddenCategory(catalog, u"30"_s));
        // Items 2 and 3 lie in the adult categories 20 and 30, which leaves item 1.
        const QList<CatalogItem> shown = lock.filterHidden(catalog, catalog.itemList());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().id(), u"1"_s);
    }

    void compactFormRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written"); // empty: unreadable
        QTest::addRow("full") << QByteArray("{\"i\":\"5\",\"n\":\"Nome\",\"t\":1,\"c\":\"http://i\",\"e\":\"mp4\",\"g\":\"7\",\"a\":12,\"r\":\"8\"}")
                              << QByteArray("{\"i\":\"5\",\"n\":\"Nome\",\"t\":1,\"c\":\"http://i\",\"e\":\"mp4\",\"g\":\"7\",\"a\":12,\"r\":\"8\"}");
        // A numeric id comes back as text. The category and the time are written even when absent,
        // as an empty text and 0, while an absent icon, extension or rating is left out.
        QTest::addRow("minimal") << QByteArray("{\"i\":5,\"n\":\"x\",\"t\":2}")
                                 << QByteArray("{\"i\":\"5\",\"n\":\"x\",\"t\":2,\"g\":\"\",\"a\":0}");
        // Null members read like absent ones, so the text written back does not contain the null
        // icon.
        QTest::addRow("nulls are none") << QByteArray("{\"i\":\"1\",\"n\":\"x\",\"t\":0,\"c\":null,\"g\":null,\"a\":null}")
                                        << QByteArray("{\"i\":\"1\",\"n\":\"x\",\"t\":0,\"g\":\"\",\"a\":0}");
        // The kinds run from 0 to 2, so 3 is the first value refused.
        QTest::addRow("kind out of range") << QByteArray("{\"i\":\"1\",\"n\":\"x\",\"t\":3}") << QByteArray();
        QTest::addRow("kind as text") << QByteArray("{\"i\":\"1\",\"n\":\"x\",\"t\":\"1\"}") << QByteArray();
        QTest::addRow("icon not text") << QByteArray("{\"i\":\"1\",\"n\":\"x\",\"t\":1,\"c\":5}") << QByteArray();
        // A time given as text is refused here, though a provider's answer may hold one.
        QTest::addRow("added not integer") << QByteArray("{\"i\":\"1\",\"n\":\"x\",\"t\":1,\"a\":\"5\"}") << QByteArray();
        QTest::addRow("not an object") << QByteArray("[1]") << QByteArray();
    }
    void compactFormRoundTrip()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        const auto item = CatalogItemJson::fromJson(JsonText::parse(text));
        // An empty expected text means that no item may come out at all.
        QCOMPARE(item.has_value(), !written.isEmpty());
        if (item)
            QCOMPARE(JsonText::compact(CatalogItemJson::toJson(*item)), written);
    }
};

// Needs no window system: the test runs with a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestCatalogModel)
#include "tst_catalog_model.moc"
