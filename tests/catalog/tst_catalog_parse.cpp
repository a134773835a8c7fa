/*
 * Checks how provider answers and cache files become catalogs, and how catalogs are written back.
 * Answers are read with tolerance: a usable JSON list with some unusable entries loses just those
 * entries, while broken syntax raises a RequestError. A cache file with a deviation from its
 * format is refused as a whole and gives no catalog. Most tests turn the items into one line of
 * text with describe() and compare that, and the fixtures supply the longer inputs.
 */
#include "catalog/CatalogItemJson.h"
#include "catalog/CatalogJson.h"
#include "base/RequestError.h"
#include "base/JsonText.h"

#include "ParseFixtures.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

// Stands for an absent value in the compared texts, so that absent and empty stay different.
const QString none = u"<none>"_s;

QString orNone(const std::optional<QString> &value)
{
    return value ? *value : none;
}

/// The fields of an item in one comparable text.
QString describe(const CatalogItem &item)
{
    return QStringList{catalogKindName(item.kind()), item.id(), item.name(), orNone(item.icon()),
                       orNone(item.extension()), item.categoryId(), QString::number(item.added()),
                       orNone(item.rating())}
        .join(u'|');
}

// The load time is fixed, so that a test can compare it exactly.
Catalog parse(CatalogKind kind, const QByteArray &categories, const QByteArray &items)
{
    return CatalogJson::parseAnswers(kind, categories, items, 1'700'000'000'000);
}

// Runs the parse only to see whether it throws: no value means that it succeeded. An exception of
// another type is not caught here and fails the test.
std::optional<RequestError> parseFailure(CatalogKind kind, const QByteArray &categories, const QByteArray &items)
{
    try {
        parse(kind, categories, items);
    } catch (const RequestError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestCatalogParse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds a single item as the provider might send it and the line describe() must
    // give. The kinds are 0 for canais, 1 for filmes and 2 for series.
    void itemRules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("expected"); // kind|id|name|icon|extension|categoryId|added|rating

        QTest::addRow("numbers as text") << 1
            << QByteArray("{\"stream_id\":5,\"name\":\" A \",\"category_id\":7,\"added\":1700,\"rating\":6.5}")
            << u"filmes|5|A|<none>|<none>|7|1700|6.5"_s;
        QTest::addRow("strings") << 1
            << QByteArray("{\"stream_id\":\"5\",\"name\":\"A\",\"stream_icon\":\"http://i/a.jpg\",\"container_extension\":\"mkv\","
                          "\"category_id\":\"7\",\"added\":\"1700\",\"rating\":\" 7.5 \"}")
            << u"filmes|5|A|http://i/a.jpg|mkv|7|1700|7.5"_s;
        // A null id becomes the text "null", as a missing one does in the next row, while a null
        // name or category becomes an empty text.
        QTest::addRow("absent and null") << 1 << QByteArray("{\"name\":null,\"stream_id\":null,\"category_id\":null}")
                                         << u"filmes|null||<none>|<none>||0|<none>"_s;
        QTest::addRow("missing id") << 0 << QByteArray("{\"name\":\"x\"}") << u"canais|null|x|<none>|<none>||0|<none>"_s;
        // A series takes its id from "series_id" even when "stream_id" is there too, and its icon
        // from "cover".
        QTest::addRow("series id") << 2 << QByteArray("{\"series_id\":9,\"stream_id\":1,\"name\":\"S\",\"cover\":\"https://c\"}")
                                   << u"series|9|S|https://c|<none>||0|<none>"_s;
        QTest::addRow("empty icon, null cover") << 1 << QByteArray("{\"stream_id\":1,\"stream_icon\":\"\",\"cover\":null}")
                                                << u"filmes|1||<none>|<none>||0|<none>"_s;
        // An empty icon is still an answer, so the cover is not consulted. The next row shows that
        // a null icon does fall back to it.
        QTest::addRow("empty icon hides cover") << 1
            << QByteArray("{\"stream_id\":1,\"stream_icon\":\"\",\"cover\":\"http://c\"}")
            << u"filmes|1||<none>|<none>||0|<none>"_s;
        QTest::addRow("null icon uses cover") << 1 << QByteArray("{\"stream_id\":1,\"stream_icon\":null,\"cover\":\"http://c\"}")
                                              << u"filmes|1||http://c|<none>||0|<none>"_s;
        // The scheme is compared by case, so this icon is dropped, just like the relative path in
        // the next row.
        QTest::addRow("upper-case scheme") << 1 << QByteArray("{\"stream_id\":1,\"stream_icon\":\"HTTP://i\"}")
                                           << u"filmes|1||<none>|<none>||0|<none>"_s;
        QTest::addRow("relative icon") << 1 << QByteArray("{\"stream_id\":1,\"stream_icon\":\"/p/x.jpg\"}")
                                       << u"filmes|1||<none>|<none>||0|<none>"_s;
        QTest::addRow("escaped icon") << 1 << QByteArray("{\"stream_id\":1,\"stream_icon\":\"http:\\/\\/i\\/x.jpg\"}")
                                      << u"filmes|1||http://i/x.jpg|<none>||0|<none>"_s;
        // An empty extension is kept as empty, whereas an empty icon turns into none.
        QTest::addRow("empty extension kept") << 1 << QByteArray("{\"stream_id\":1,\"container_extension\":\"\"}")
                                              << u"filmes|1||<none>|||0|<none>"_s;
        QTest::addRow("last_modified") << 1 << QByteArray("{\"stream_id\":1,\"last_modified\":\"1600\"}")
                                       << u"filmes|1||<none>|<none>||1600|<none>"_s;
        // Null counts as absent here, so the other time is taken.
        QTest::addRow("null added uses last_modified") << 1
            << QByteArray("{\"stream_id\":1,\"added\":null,\"last_modified\":1600}") << u"filmes|1||<none>|<none>||1600|<none>"_s;
        QTest::addRow("added wins") << 1 << QByteArray("{\"stream_id\":1,\"added\":\"5\",\"last_modified\":\"1600\"}")
                                    << u"filmes|1||<none>|<none>||5|<none>"_s;
        // A text that is no number gives time 0, and so does the fraction in the next row, which
        // is not rounded.
        QTest::addRow("added not a number") << 1 << QByteArray("{\"stream_id\":1,\"added\":\"ontem\"}")
                                            << u"filmes|1||<none>|<none>||0|<none>"_s;
        QTest::addRow("added fractional") << 1 << QByteArray("{\"stream_id\":1,\"added\":1.5}")
                                          << u"filmes|1||<none>|<none>||0|<none>"_s;
        // A rating of zero, as text or as a number, means not rated, and so does a blank one.
        QTest::addRow("rating zero text") << 1 << QByteArray("{\"stream_id\":1,\"rating\":\"0\"}")
                                          << u"filmes|1||<none>|<none>||0|<none>"_s;
        QTest::addRow("rating zero number") << 1 << QByteArray("{\"stream_id\":1,\"rating\":0}")
                                            << u"filmes|1||<none>|<none>||0|<none>"_s;
        QTest::addRow("rating blank") << 1 << QByteArray("{\"stream_id\":1,\"rating\":\"  \"}")
                                      << u"filmes|1||<none>|<none>||0|<none>"_s;
        // Keeps the decimal, so a whole-numbered float reads "8.0" and not "8".
        QTest::addRow("rating integral float") << 1 << QByteArray("{\"stream_id\":1,\"rating\":8.0}")
                                               << u"filmes|1||<none>|<none>||0|8.0"_s;
        // The surrogate pair becomes one character, and the lone half becomes the replacement
        // character instead of spoiling the item.
        QTest::addRow("unicode escapes and lone surrogate") << 0
            << QByteArray("{\"stream_id\":1,\"name\":\"A\\u00e7\\u00e3o \\ud83c\\udfac \\ud800!\"}")
            << u"canais|1|Ação 🎬 \uFFFD!|<none>|<none>||0|<none>"_s;
        // The bytes C2 A0 are a no-break space, which is trimmed like the tab at the end.
        QTest::addRow("unicode spaces trimmed") << 0 << QByteArray("{\"stream_id\":1,\"name\":\"\xc2\xa0TV\\t\"}")
                                                << u"canais|1|TV|<none>|<none>||0|<none>"_s;
        // A value that is not text is taken as its compact JSON: the object loses its space after
        // the comma, and true reads "true".
        QTest::addRow("object as text") << 0 << QByteArray("{\"stream_id\":{\"a\": [1, 2]},\"name\":true}")
                                        << u"canais|{\"a\":[1,2]}|true|<none>|<none>||0|<none>"_s;
    }
    void itemRules()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, element);
        QFETCH(QString, expected);
        // The item is wrapped in a list of its own, with no categories, because the parser takes
        // whole answers.
        const Catalog catalog = parse(CatalogKind(kind), "[]", "[" + element + "]");
        QCOMPARE(catalog.size(), 1);
        QCOMPARE(describe(catalog.item(0)), expected);
    }

    void categoriesAndOrder()
    {
        // The times 300, 250, 200, 100, 60 and 50 give this order. The item without an id ends up
        // fifth, with the id "null".
        const Catalog movies = parse(CatalogKind::filmes, ParseFixtures::vodCategories(), ParseFixtures::vodItems());
        QStringList ids;
        for (const CatalogItem &item : movies.items())
            ids << item.id();
        QCOMPARE(ids, QStringList({u"11"_s, u"13"_s, u"12"_s, u"10"_s, u"null"_s, u"14"_s}));

        // Only categories with items, in the provider's order; names trimmed; a missing id reads "null".
        QCOMPARE(movies.categories(),
                 QList<Category>({{u"1"_s, u"Ação"_s, 2}, {u"3"_s, QString(), 1}}));
        // Items 10 and 11 name the category once as text and once as a number, and both must be
        // found under the same id.
        QCOMPARE(movies.itemsOfCategory(u"1").size(), 2);
        QCOMPARE(movies.itemsOfCategory(u"99").first().id(), u"13"_s); // unlisted category, still listed as item
        QCOMPARE(movies.loadedAtMs(), 1'700'000'000'000);

        // The same bytes read as channels are not sorted: item 10 stays first and the one without
        // an id stays last.
        const Catalog channels = parse(CatalogKind::canais, ParseFixtures::vodCategories(), ParseFixtures::vodItems());
        QCOMPARE(channels.item(0).id(), u"10"_s); // channels keep the provider's order
        QCOMPARE(channels.item(5).id(), u"null"_s);
    }

    // The guide id and the archive of a live channel, through every form the item takes: the answer,
    // the cache file (where a movie sorted newest first keeps its own), the favourites' record and a
    // standalone copy.
    void liveChannelMembers_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("epgChannelId");
        QTest::addColumn<int>("archiveDays");

        // The members are added to an item that already has an id, a name and a time, so these
        // rows hold only what differs.
        QTest::addRow("guide id and archive") << QByteArray("\"epg_channel_id\":\"globo.br\",\"tv_archive\":1,\"tv_archive_duration\":7")
                                              << u"globo.br"_s << 7;
        QTest::addRow("texts for numbers") << QByteArray("\"epg_channel_id\":\" sbt.br \",\"tv_archive\":\"1\",\"tv_archive_duration\":\"3\"")
                                           << u"sbt.br"_s << 3;
        // The days count only while the archive is on, so the 7 is dropped.
        QTest::addRow("archive off keeps no days") << QByteArray("\"tv_archive\":0,\"tv_archive_duration\":7") << QString() << 0;
        QTest::addRow("archive without days") << QByteArray("\"tv_archive\":1") << QString() << 0;
        QTest::addRow("negative days") << QByteArray("\"tv_archive\":1,\"tv_archive_duration\":-2") << QString() << 0;
        // Cut to the largest number that fits in 16 unsigned bits, not wrapped around.
        QTest::addRow("absurd days cut") << QByteArray("\"tv_archive\":1,\"tv_archive_duration\":99999999") << QString() << 65535;
        QTest::addRow("null guide id") << QByteArray("\"epg_channel_id\":null,\"tv_archive\":null") << QString() << 0;
        QTest::addRow("guide id with escapes") << QByteArray("\"epg_channel_id\":\"a\\/b \\\"c\\\" \\u00e7\"") << u"a/b \"c\" ç"_s << 0;
        // An id of 70,000 characters is dropped whole instead of being cut, since a cut id would
        // match no channel or a wrong one.
        QTest::addRow("guide id too long") << QByteArray("\"epg_channel_id\":\"" + QByteArray(70'000, 'x') + "\"") << QString() << 0;
    }
    void liveChannelMembers()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, epgChannelId);
        QFETCH(int, archiveDays);
        // A plain item around the one under test: the live members of one never leak into another.
        const QByteArray items = "[{\"stream_id\":1,\"name\":\"A\",\"added\":1},{\"stream_id\":2,\"name\":\"B\",\"added\":3,"
                                 + members + "},{\"stream_id\":3,\"name\":\"C\",\"added\":2}]";
        // Movies go through the same checks because they are sorted newest first, so the members
        // have to move along with their item.
        for (const CatalogKind kind : {CatalogKind::canais, CatalogKind::filmes}) {
            const Catalog parsed = parse(kind, "[]", items);
            const auto reread = CatalogJson::parseCacheFile(kind, CatalogJson::toCacheText(parsed));
            // Checked before the loop below dereferences it.
            QVERIFY(reread);
            // The catalog from the answer and the one from its cache text must agree on every
            // item.
            for (const Catalog &catalog : {parsed, *reread}) {
                QCOMPARE(catalog.size(), 3);
                for (const CatalogItem &item : catalog.items()) {
                    const bool tested = item.id() == u"2"_s;
                    QCOMPARE(item.epgChannelId(), tested ? epgChannelId : QString());
                    QCOMPARE(item.archiveDays(), tested ? archiveDays : 0);
                    const auto fromJson = CatalogItemJson::fromJson(CatalogItemJson::toJson(item));
                    QVERIFY(fromJson);
                    // Both ways of making a standalone item, from the favourites' JSON and by
                    // renaming, must carry the two members along.
                    for (const CatalogItem &copy : {*fromJson, item.withName(u"x"_s)}) {
                        QCOMPARE(copy.epgChannelId(), item.epgChannelId());
                        QCOMPARE(copy.archiveDays(), item.archiveDays());
                    }
                }
            }
            // The tested item has time 3 against 1 and 2, so it stands first among the movies,
            // while the channels keep it in the middle, at index 1.
            QCOMPARE(Catalog::fromItems(kind, 1, {}, parsed.itemList()).item(kind == CatalogKind::canais ? 1 : 0).epgChannelId(),
                     epgChannelId);
        }
    }

    void cacheFileWithoutLiveMembersLoads()
    {
        // Files written before channels kept a guide id and an archive read them as absent.
        const auto catalog = CatalogJson::parseCacheFile(
            CatalogKind::canais, "{\"quando\":1,\"categorias\":[],\"itens\":[{\"i\":\"1\",\"n\":\"TV\",\"t\":0,\"g\":\"\",\"a\":0}]}");
        QVERIFY(catalog);
        QCOMPARE(catalog->item(0).epgChannelId(), QString());
        QCOMPARE(catalog->item(0).archiveDays(), 0);
        // Writing the catalog again must not add a member for the absent guide id.
        QVERIFY(!CatalogJson::toCacheText(*catalog).contains("\"p\""));
    }

    void malformedAnswers_data()
    {
        QTest::addColumn<QByteArray>("categories");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<int>("kind"); // RequestError::Kind, or -1 when the parse succeeds without items
        QTest::addRow("items not JSON") << QByteArray("[]") << QByteArray("[{\"stream_id\":1},") << int(RequestError::Kind::InvalidJson);
        QTest::addRow("items truncated") << QByteArray("[]") << QByteArray("[{\"stream_id\":1}") << int(RequestError::Kind::InvalidJson);
        QTest::addRow("trailing garbage") << QByteArray("[]") << QByteArray("[] x") << int(RequestError::Kind::InvalidJson);
        QTest::addRow("categories not JSON") << QByteArray("[{") << QByteArray("[]") << int(RequestError::Kind::InvalidJson);
        QTest::addRow("element not JSON") << QByteArray("[]") << QByteArray("[{\"stream_id\":1},tru]") << int(RequestError::Kind::InvalidJson);
        QTest::addRow("category element not JSON") << QByteArray("[{},[nul]]") << QByteArray("[]") << int(RequestError::Kind::InvalidJson);
        // Valid JSON that is not a list counts as a list without entries, so an error object from
        // the provider gives an empty catalog and no exception.
        QTest::addRow("object instead of list") << QByteArray("{\"user_info\":{}}") << QByteArray("{\"error\":\"x\"}") << -1;
        // The tolerance ends at the syntax: the object is not read as a list, but it must still be
        // valid JSON.
        QTest::addRow("invalid object instead of list") << QByteArray("[]") << QByteArray("{\"error\":tru}") << int(RequestError::Kind::InvalidJson);
        QTest::addRow("empty body") << QByteArray("[]") << QByteArray("") << int(RequestError::Kind::InvalidJson);
        // Members the catalog does not use are checked as well. Here the literal is cut short,
        // below a number has a leading zero and a text has an unknown escape, and each fails the
        // whole answer.
        QTest::addRow("bad literal in an unread member") << QByteArray("[]") << QByteArray("[{\"stream_id\":1,\"is_adult\":tru}]")
                                                         << int(RequestError::Kind::InvalidJson);
        QTest::addRow("bad number in an unread member") << QByteArray("[]") << QByteArray("[{\"stream_id\":1,\"num\":01}]")
                                                        << int(RequestError::Kind::InvalidJson);
        QTest::addRow("bad escape in an unread member") << QByteArray("[]") << QByteArray("[{\"stream_id\":1,\"x\":[\"\\q\"]}]")
                                                        << int(RequestError::Kind::InvalidJson);
        QTest::addRow("bad number in a read member") << QByteArray("[]") << QByteArray("[{\"stream_id\":-}]")
                                                     << int(RequestError::Kind::InvalidJson);
        QTest::addRow("bad literal in a category") << QByteArray("[{\"category_id\":1,\"parent_id\":nul}]") << QByteArray("[]")
                                                   << int(RequestError::Kind::InvalidJson);
    }
    void malformedAnswers()
    {
        QFETCH(QByteArray, categories);
        QFETCH(QByteArray, items);
        QFETCH(int, kind);
        const auto failure = parseFailure(CatalogKind::filmes, categories, items);
        // A negative kind marks the rows that must succeed; those are parsed once more to see that
        // no item came out.
        if (kind < 0) {
            QVERIFY(!failure);
            QCOMPARE(parse(CatalogKind::filmes, categories, items).size(), 0);
        } else {
            QVERIFY(failure);
            QCOMPARE(int(failure->kind()), kind);
        }
    }

    void malformedElementsAreSkipped()
    {
        // Announced before the parse, since Qt Test also fails a test whose expected message never
        // comes. The 7 are the number, the text, the null, the list, the two items with a wrong
        // extension and the one nested too deeply.
        QTest::ignoreMessage(QtWarningMsg, "filmes: 7 malformed item(s) skipped");
        // The two are the bare 5 and the category "Fundo", whose member is nested too deeply.
        QTest::ignoreMessage(QtWarningMsg, "filmes: 2 malformed category(ies) skipped");
        // The id 2 appears twice: its first entry is malformed, so the later one must supply the
        // name "B".
        const QByteArray categories = "[{\"category_id\":\"1\",\"category_name\":\"A\"},5,"
                                      "{\"category_id\":\"2\",\"category_name\":\"Fundo\",\"x\":"
            + ParseFixtures::nestedArrays(200'000) + "},{\"category_id\":\"2\",\"category_name\":\"B\"}]";
        const Catalog movies = parse(CatalogKind::filmes, categories, ParseFixtures::itemsWithMalformedEntries());

        QStringList rows;
        for (const CatalogItem &item : movies.items())
            rows << describe(item);
        QCOMPARE(rows, QStringList({u"filmes|1|Um|<none>|mp4|1|40|<none>"_s, u"filmes|2|Dois|<none>|<none>|1|30|<none>"_s,
                                    u"filmes|3|Tres|<none>|<none>|2|20|<none>"_s,
                                    u"filmes|4|Quatro|<none>|<none>|2|10|<none>"_s}));
        // Items 1 and 2 belong to category 1 and items 3 and 4 to category 2, so the skipped ones
        // add nothing to the totals.
        QCOMPARE(movies.categories(), QList<Category>({{u"1"_s, u"A"_s, 2}, {u"2"_s, u"B"_s, 2}}));
    }

    // Containers may nest 1024 deep, counted from the answer's root: the list, the item, then the
    // member's own levels.
    void nestingLimitOfAnswers_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("kept");
        // The return type is spelled out, so the lambda hands back a finished QByteArray and not
        // an expression that refers to its temporaries.
        const auto member = [](const char *key, int levels) -> QByteArray {
            return "{\"stream_id\":2,\"" + QByteArray(key) + "\":" + ParseFixtures::nestedArrays(levels) + "}";
        };
        // 1022 levels plus the item and the list make exactly 1024; the next row makes 1025 and
        // loses its item.
        QTest::addRow("unread member at the limit") << member("extra", 1022) << true;
        QTest::addRow("unread member past the limit") << member("extra", 1023) << false;
        QTest::addRow("unread member 200000 deep") << member("extra", 200'000) << false;
        // The name is a member that is read, so its levels pass through other code than those of
        // an unused member and get rows of their own.
        QTest::addRow("read member at the limit") << member("name", 1022) << true;
        QTest::addRow("read member past the limit") << member("name", 1023) << false;
        // Here the element itself is the nest: its 1024 arrays and the list around it make 1025.
        QTest::addRow("element itself past the limit") << ParseFixtures::nestedArrays(1024) << false;
        // Each brace becomes an object with one member, which holds the next object: 1023 of them
        // around the number 1, all inside the item and the list.
        const QByteArray deepObjects = QByteArray(1023, '{').replace("{", "{\"a\":") + "1" + QByteArray(1023, '}');
        QTest::addRow("objects past the limit") << QByteArray("{\"stream_id\":2,\"x\":" + deepObjects + "}") << false;
    }
    void nestingLimitOfAnswers()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, kept);
        // Announced only for rows that lose the item, because an expected warning that does not
        // come is a failure too.
        if (!kept)
            QTest::ignoreMessage(QtWarningMsg, "canais: 1 malformed item(s) skipped");
        // The good items on both sides show that reading goes on at the right place after the
        // skipped element.
        const Catalog channels = parse(CatalogKind::canais, "[]", "[{\"stream_id\":1}," + element + ",{\"stream_id\":3}]");
        QCOMPARE(channels.size(), kept ? 3 : 2);
        QCOMPARE(channels.item(0).id(), u"1"_s);
        QCOMPARE(channels.item(channels.size() - 1).id(), u"3"_s);
    }

    void longListsReadInPiecesGiveTheSameItems()
    {
        const QByteArray list = ParseFixtures::trickyList(40'000); // several megabytes: read in pieces
        // Keeps the test meaningful if the fixture changes: 40,000 entries must average more than
        // 209 bytes to pass 8 MiB.
        QVERIFY(list.size() > 8 * 1024 * 1024);
        const Catalog whole = parse(CatalogKind::canais, "[]", list);

        // A separate parse by the JSON library gives the number of elements and where each one
        // begins and ends, independently of the catalog's own splitting.
        const json elements = json::parse(list.constBegin(), list.constEnd());
        QCOMPARE(whole.size(), qsizetype(elements.size()));
        // Samples one row in 97. As 97 leaves 1 when divided by 4, successive samples (0, 97, 194,
        // 291) go through all four kinds of name.
        for (size_t i = 0; i < elements.size(); i += 97) {
            // Each sample is parsed again as a list of one, which has no border between items, and
            // must give the same fields. Channels are used because they keep their order, so the
            // row equals the index.
            const QByteArray one = "[" + JsonText::compact(elements[i]) + "]";
            QCOMPARE(describe(whole.item(qsizetype(i))), describe(parse(CatalogKind::canais, "[]", one).item(0)));
        }
        // Two rows are also compared with fixed texts, which would show a mistake that both ways
        // of reading share.
        QCOMPARE(whole.item(2).name(), u"Ação 2 },{\"name\":\"x"_s);
        QCOMPARE(whole.item(1).name(), u"Coração \"1\" 🎬"_s);
    }

    void repairReplacesAsQtDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // One binary megabyte, 1,048,576 bytes, so that the rows below can set a sequence right at
        // such a border.
        const QByteArray mb(1 << 20, 'a');
        const QByteArray wide = QString(300'000, QChar(0x00E7)).toUtf8(); // no ASCII byte for 600 kB
        QTest::addRow("valid") << QByteArray("Ação 🎬");
        QTest::addRow("lone bytes") << QByteArray("a\xff b\x80\xc3");
        // The literal is split because the letter a is a hex digit and would otherwise be read as
        // part of the escape before it.
        QTest::addRow("cut sequence before ASCII") << QByteArray("\xe2\x82" "a\xf0\x9f\x8e");
        // Three forms that UTF-8 forbids although their bytes look regular: a slash written too
        // long, a surrogate half, and a code point above U+10FFFF.
        QTest::addRow("overlong and surrogate") << QByteArray("\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80");
        // The broken sequence begins on the last byte of the first megabyte and goes on in the
        // second.
        QTest::addRow("invalid at a piece's end") << mb.left(mb.size() - 1) + "\xe2\x82" + "x\xff";
        // The four bytes of a valid character lie two on each side of the megabyte mark and must
        // come through whole; the cut sequence after them must be replaced.
        QTest::addRow("cut sequence across pieces") << mb.left(mb.size() - 2) + "\xf0\x9f\x8e\xac\xf0\x9f" + mb;
        // In the 600,000 bytes of two-byte characters there is no ASCII byte at which the text
        // could simply be divided.
        QTest::addRow("long run without ASCII") << mb + wide + "\xff" + wide + "\xe2" + mb;
    }
    void repairReplacesAsQtDecoding()
    {
        QFETCH(QByteArray, bytes);
        // Decoding with Qt and encoding again defines the result, including how many replacement
        // characters a broken sequence yields.
        const QByteArray expected = QString::fromUtf8(bytes).toUtf8();
        const QByteArray repaired = CatalogJson::repairUtf8(bytes);
        QVERIFY(repaired == expected);
        QVERIFY(QByteArrayView(repaired).isValidUtf8());
    }

    void cacheTextRoundTrip()
    {
        const QByteArray text = ParseFixtures::smallCacheText();
        const auto catalog = CatalogJson::parseCacheFile(CatalogKind::filmes, text);
        QVERIFY(catalog);
        QCOMPARE(catalog->loadedAtMs(), 1'700'000'000'000);
        // The total is taken from the file and agrees with its two items.
        QCOMPARE(catalog->categories(), QList<Category>({{u"1"_s, u"Ação"_s, 2}}));
        QCOMPARE(describe(catalog->item(0)), u"filmes|11|Novo \"x\"|http://i/11.jpg|mkv|1|300|7.5"_s);
        QCOMPARE(describe(catalog->item(1)), u"filmes|10|Antigo|<none>|<none>|1|100|<none>"_s);
        QCOMPARE(CatalogJson::toCacheText(*catalog), text); // members in their order, nothing added

        // A parsed answer survives the file unchanged, long lists included.
        const Catalog parsed = parse(CatalogKind::canais, "[]", ParseFixtures::trickyList(30'000));
        const QByteArray written = CatalogJson::toCacheText(parsed);
        const auto reread = CatalogJson::parseCacheFile(CatalogKind::canais, written);
        QVERIFY(reread);
        QCOMPARE(reread->size(), parsed.size());
        // A step of 101 also leaves 1 when divided by 4, so each kind of name is sampled.
        for (qsizetype row = 0; row < parsed.size(); row += 101)
            QCOMPARE(describe(reread->item(row)), describe(parsed.item(row)));
        // Covers the rows not sampled as well: a second trip through the file must give the same
        // bytes.
        QCOMPARE(CatalogJson::toCacheText(*reread), written);
    }

    // The cache file's own writer and the compact form of the favourites (CatalogItemJson) must give
    // the same bytes for an item, whichever reader the item came from.
    void writersAgreeOnItemBytes()
    {
        // Gathers the characters two writers could treat differently: control codes, the short
        // escapes, quote, backslash, slash, DEL and non-ASCII text, some of it escaped in the
        // input and some not. The second entry lacks nearly everything and has a time below zero.
        const QByteArray odd = "[{\"stream_id\":\"7\",\"name\":\"\\u0001\\u001f\\b\\f\\n\\r\\t\\\"\\\\/ \x7f \u00e9 \\ud83c\\udfac x\","
                               "\"stream_icon\":\"http:\\/\\/i\\/\\u00e7.jpg\",\"container_extension\":\"m\\u006bv\",\"added\":\"-5\","
                               "\"category_id\":\"\\\"q\\\"\",\"rating\":8.0},{\"series_id\":1,\"added\":\"-9\"}]";
        const QList<Catalog> fromAnswers{parse(CatalogKind::canais, "[]", ParseFixtures::trickyList(300)),
                                         parse(CatalogKind::filmes, ParseFixtures::vodCategories(), ParseFixtures::vodItems()),
                                         parse(CatalogKind::filmes, "[]", odd),
                                         parse(CatalogKind::canais, "[]",
                                               "[{\"stream_id\":1,\"epg_channel_id\":\"a\\\\b\",\"tv_archive\":1,\"tv_archive_duration\":2},"
                                               "{\"stream_id\":2,\"tv_archive\":1,\"tv_archive_duration\":5}]")};
        for (const Catalog &fromAnswer : fromAnswers) {
            // The text is read back, so that each catalog is written twice: once with items from
            // the answer reader and once with items from the cache reader.
            const QByteArray written = CatalogJson::toCacheText(fromAnswer);
            const auto fromCache = CatalogJson::parseCacheFile(fromAnswer.kind(), written);
            QVERIFY(fromCache);
            for (const Catalog &catalog : {fromAnswer, *fromCache}) {
                QByteArrayList items;
                for (const CatalogItem &item : catalog.items())
                    items << JsonText::compact(CatalogItemJson::toJson(item));
                // Joins the compact form of each item by hand and expects exactly these bytes at
                // the end of the file's text. This relies on the item list being the last member
                // written.
                QVERIFY(CatalogJson::toCacheText(catalog).endsWith(QByteArray(",\"itens\":[" + items.join(',') + "]}")));
            }
        }
        // Makes sure that the control characters really reached the item; without them the
        // comparison above would prove little. The item stands first because its time, -5, is
        // later than -9.
        QCOMPARE(fromAnswers[2].item(0).name().left(9), u"\u0001\u001f\b\f\n\r\t\"\\"_s);
    }

    void cacheDeviations_data()
    {
        QTest::addColumn<QByteArray>("text");
        // A valid item, so that the rows using it fail for the reason they are named after.
        const QByteArray item = "{\"i\":\"1\",\"n\":\"x\",\"t\":1,\"g\":\"\",\"a\":5}";
        // Builds a file from its three parts, each given as raw JSON, so a row can spoil one part
        // and leave the others valid.
        const auto file = [](const QByteArray &quando, const QByteArray &categories, const QByteArray &items) -> QByteArray {
            return QByteArray("{\"quando\":" + quando + ",\"categorias\":" + categories + ",\"itens\":" + items + "}");
        };
        QTest::addRow("not an object") << QByteArray("[]");
        QTest::addRow("not JSON") << QByteArray("{\"quando\":1,");
        // The item list is never closed, and chopped(1) takes away the closing brace of the root
        // as well.
        QTest::addRow("truncated items") << QByteArray(file("1", "[]", "[" + item)).chopped(1);
        QTest::addRow("trailing garbage") << file("1", "[]", "[" + item + "]") + "x";
        QTest::addRow("no quando") << QByteArray("{\"categorias\":[],\"itens\":[]}");
        QTest::addRow("quando as text") << file("\"1\"", "[]", "[]");
        QTest::addRow("categories not a list") << file("1", "{}", "[]");
        QTest::addRow("items missing") << QByteArray("{\"quando\":1,\"categorias\":[]}");
        // In an answer such an entry would be skipped; in the cache it refuses the file, valid
        // first item included.
        QTest::addRow("item not an object") << file("1", "[]", "[" + item + ",1]");
        QTest::addRow("kind out of range") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\",\"t\":3}]");
        QTest::addRow("kind missing") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\"}]");
        QTest::addRow("kind as text") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\",\"t\":\"1\"}]");
        QTest::addRow("icon not text") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\",\"t\":1,\"c\":5}]");
        // Stricter than the favourites' form, which reads a null icon as none.
        QTest::addRow("icon null") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\",\"t\":1,\"c\":null}]");
        // The cache's own writer gives numbers, so a number as text is refused here, though
        // answers may contain it.
        QTest::addRow("added as text") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\",\"t\":1,\"a\":\"5\"}]");
        QTest::addRow("archive days as text") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\",\"t\":0,\"d\":\"5\"}]");
        QTest::addRow("guide id not text") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\",\"t\":0,\"p\":[1]}]");
        QTest::addRow("total as text") << file("1", "[{\"id\":\"1\",\"nome\":\"a\",\"total\":\"2\"}]", "[]");
        QTest::addRow("category not an object") << file("1", "[1]", "[]");
        // Unknown members are ignored only if they are valid JSON. The next row repeats this with
        // a one-letter name, the length of the known item members.
        QTest::addRow("bad literal in an unknown member") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\",\"t\":1,\"zz\":fals}]");
        QTest::addRow("bad literal in a one-letter unknown member") << file("1", "[]", "[{\"i\":\"1\",\"n\":\"x\",\"t\":1,\"z\":fals}]");
        const QByteArray deep = ParseFixtures::nestedArrays(200'000);
        // The three rows from here put the nest into an unknown member of an item, into a text
        // that is read, and into a category.
        QTest::addRow("item member nested too deeply") << file("1", "[]", "[" + item + ",{\"i\":\"2\",\"n\":\"x\",\"t\":1,\"z\":" + deep + "}]");
        QTest::addRow("item text nested too deeply") << file("1", "[]", "[{\"i\":" + deep + ",\"n\":\"x\",\"t\":1}]");
        QTest::addRow("category member nested too deeply") << file("1", "[{\"id\":\"1\",\"z\":" + deep + "}]", "[]");
        // mid(1) drops the opening brace of a valid file, so the deep member becomes the first one
        // of the same root object.
        QTest::addRow("root member nested too deeply") << "{\"z\":" + deep + "," + file("1", "[]", "[" + item + "]").mid(1);
        // The item list sits inside a category, so it must not be taken for the root's own list,
        // which is absent.
        QTest::addRow("items nested in a category") << QByteArray(
            "{\"quando\":1,\"categorias\":[{\"id\":\"1\",\"itens\":[" + item + "]}]}");
    }
    void cacheDeviations()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!CatalogJson::parseCacheFile(CatalogKind::filmes, text));
    }

    void cacheReaderIgnoresUnknownMembers()
    {
        // Puts the items before the categories to show that the order of the root's members is
        // free. The item keeps its own kind, a series, though the file is read as movies; numeric
        // ids become text and a missing total becomes 0.
        const auto catalog = CatalogJson::parseCacheFile(
            CatalogKind::filmes,
            "{\"x\":[1],\"quando\":7,\"itens\":[{\"i\":1,\"n\":\"a\",\"t\":2,\"z\":{}}],\"categorias\":[{\"id\":5,\"nome\":\"b\"}]}");
        QVERIFY(catalog);
        QCOMPARE(catalog->loadedAtMs(), 7);
        QCOMPARE(describe(catalog->item(0)), u"series|1|a|<none>|<none>||0|<none>"_s);
        QCOMPARE(catalog->categories(), QList<Category>({{u"5"_s, u"b"_s, 0}}));

        // Nesting up to the limit (root, list, item, then the member's own levels) is still read.
        QVERIFY(CatalogJson::parseCacheFile(CatalogKind::filmes, "{\"quando\":7,\"categorias\":[],\"itens\":[{\"t\":1,\"z\":"
                                                                     + ParseFixtures::nestedArrays(1021) + "}]}"));
        // The root, the list and the item already use three levels, so 1021 more reach 1024 and
        // 1022 go past it. An answer allows a member one level more, because its root is the list
        // itself.
        QVERIFY(!CatalogJson::parseCacheFile(CatalogKind::filmes, "{\"quando\":7,\"categorias\":[],\"itens\":[{\"t\":1,\"z\":"
                                                                      + ParseFixtures::nestedArrays(1022) + "}]}"));
    }

    // Reads the file by its path, whereas cacheDeviations() hands over bytes already in memory.
    // The refusal has to be the same.
    void mappedCacheFileNestedTooDeeplyIsRefused()
    {
        QTemporaryDir dir;
        // Without a usable directory the file could not be written, and a missing file would not
        // test the nesting.
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"catalogo.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"quando\":1,\"categorias\":[],\"itens\":[{\"i\":\"1\",\"n\":\"x\",\"t\":1,\"z\":"
                   + ParseFixtures::nestedArrays(200'000) + "}]}");
        // Closing writes out what QFile still buffers. Otherwise the reader could see a cut file
        // and refuse it for that instead of for the nesting.
        file.close();
        QVERIFY(!CatalogJson::readCacheFile(CatalogKind::filmes, path));
    }
};

QTEST_GUILESS_MAIN(TestCatalogParse)
#include "tst_catalog_parse.moc"
