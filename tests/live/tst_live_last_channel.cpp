/*
 * Checks LastChannelMemory with a small fixed catalog: how the preference key is built from the
 * user name, what remember() followed by recall() gives, and which stored texts are refused.
 * Values go through PreferencesStore, and recall() checks them against the catalog it is given and
 * the state of ParentalLock.
 */
#include "TempDataHome.h"

#include "livetv/LastChannelMemory.h"
#include "settings/ParentalLock.h"
#include "storage/PreferencesStore.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The channel the live TV screen opens on: remembered per account, recalled only where it can show.
class TestLiveLastChannel : public QObject
{
    Q_OBJECT

    static Catalog catalog()
    {
        const QList<Category> categories{{u"10"_s, u"Abertos"_s, 1}, {u"20"_s, u"Adultos"_s, 1}};
        const QList<CatalogItem> items{
            CatalogItem(CatalogKind::canais, u"1"_s, u"Globo"_s, std::nullopt, std::nullopt, u"10"_s),
            CatalogItem(CatalogKind::canais, u"5"_s, u"Canal Adulto"_s, std::nullopt, std::nullopt, u"20"_s),
        };
        return Catalog::fromItems(CatalogKind::canais, 0, categories, items);
    }

private Q_SLOTS:
    // The lock is a process-wide instance, so an unlock() in one test would otherwise still hold
    // in the next.
    void init() { ParentalLock::instance().resetForTests(); }

    void keyPerAccount_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("key");
        QTest::addRow("plain") << u"demo42"_s << u"ultimo_canal_demo42"_s;
        QTest::addRow("other characters") << u"ana.silva@x"_s << u"ultimo_canal_ana_silva_x"_s;
        // One underscore stands for the whole accented character, not one for each of its UTF-8
        // bytes.
        QTest::addRow("accented") << u"joão"_s << u"ultimo_canal_jo_o"_s;
    }
    void keyPerAccount()
    {
        QFETCH(QString, username);
        QFETCH(QString, key);
        QCOMPARE(LastChannelMemory::key(username), key);
    }

    void rememberedAndRecalled()
    {
        TempDataHome home;
        const Catalog live = catalog();
        QVERIFY(!LastChannelMemory::recall(u"demo"_s, live));

        LastChannelMemory::remember(u"demo"_s, live.item(live.rowsOfCategory(u"10"_s).front()));
        const auto place = LastChannelMemory::recall(u"demo"_s, live);
        QVERIFY(place);
        QCOMPARE(place->categoryId, u"10"_s);
        QCOMPARE(place->channelId, u"1"_s);
        QVERIFY(!LastChannelMemory::recall(u"other"_s, live)); // another account's
        // The value is still stored, but an empty catalog has no channel to match it.
        QVERIFY(!LastChannelMemory::recall(u"demo"_s, Catalog()));

        // An adult channel comes back only while the lock is open.
        LastChannelMemory::remember(u"demo"_s, live.item(live.rowsOfCategory(u"20"_s).front()));
        // The second remember() replaced channel 1, so a locked recall gives nothing rather than
        // the earlier channel.
        QVERIFY(!LastChannelMemory::recall(u"demo"_s, live));
        ParentalLock::instance().unlock();
        // Nothing was remembered again: the refused recall left the stored value in place.
        QCOMPARE(LastChannelMemory::recall(u"demo"_s, live)->channelId, u"5"_s);
    }

    void unusableValuesMeanNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addRow("not JSON") << u"{not json"_s;
        QTest::addRow("not an object") << u"[1, 2]"_s;
        // Channel 1 and category 10 both exist, so only the type of "i" makes this row fail.
        QTest::addRow("a number for the id") << uR"({"i": 1, "g": "10"})"_s;
        QTest::addRow("no category") << uR"({"i": "1"})"_s;
        // Channel 1 is in the catalog, but under category 10; a known channel does not make up for
        // an unknown category.
        QTest::addRow("a category gone") << uR"({"i": "1", "g": "99"})"_s;
    }
    void unusableValuesMeanNone()
    {
        QFETCH(QString, stored);
        TempDataHome home;
        // Writes under the key directly to plant the malformed text; were the write to fail
        // unnoticed, the empty recall would prove nothing.
        QVERIFY(PreferencesStore::instance().writeText(LastChannelMemory::key(u"demo"_s), stored));
        QVERIFY(!LastChannelMemory::recall(u"demo"_s, catalog()));
    }
};

QTEST_GUILESS_MAIN(TestLiveLastChannel)
#include "tst_live_last_channel.moc"
