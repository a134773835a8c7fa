/*
 * Checks how suggestion lines of the form title|year|alternative title|genre ids are matched to
 * catalog items, and how MetadataService asks for, caches and gives up on logos and similar
 * titles. The helpers build small catalogs and reduce results to id lists, so comparisons cover
 * order as well as membership. The network tests put a loopback server behind the service; it
 * lives in the test's own thread, so it answers only while an event loop spins, as in
 * QCoro::waitFor. The rail tests then combine both halves: lines the service has cached, resolved
 * against a catalog.
 */
#include "text/Metadata.h"
#include "text/TitleDetails.h"

#include "LoopbackHttpServer.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// With `cover` false the item has no cover address at all, which the rail tests use to see such
// items left out.
CatalogItem movie(const QString &id, const QString &name, const QString &category = u"1"_s, bool cover = true)
{
    return CatalogItem(CatalogKind::filmes, id, name, cover ? std::optional<QString>(u"http://c/"_s + id) : std::nullopt,
                       u"mp4"_s, category, 0);
}

Catalog catalogOf(const QList<CatalogItem> &items)
{
    return Catalog::fromItems(CatalogKind::filmes, 0, {}, items);
}

QStringList idsOf(const QList<ResolvedTitle> &titles)
{
    QStringList ids;
    for (const ResolvedTitle &t : titles)
        ids << t.item.id();
    return ids;
}

QStringList idsOf(const QList<CatalogItem> &items)
{
    QStringList ids;
    for (const CatalogItem &i : items)
        ids << i.id();
    return ids;
}

} // namespace

// Qt Test runs a slot once per row of its `_data` twin. Tests that need a service build their own,
// so request counts and cache checks start from nothing.
class TestMetadata : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected ids are positions in `names`, since resolvingLines() numbers the items from 0.
    void resolvingLines_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("ids");
        // 1984 is 37 years from 2021 and is refused, so the line passes over item 0 and takes item
        // 1.
        QTest::addRow("year within one")
            << QStringList{u"Duna (1984)"_s, u"Duna (2021)"_s} << QStringList{u"Duna|2021|Dune|878,12"_s}
            << QStringList{u"1"_s};
        // An item without a year is acceptable for a dated line, and neither letter case nor the
        // "4K" tag stops the match.
        QTest::addRow("no year in the name")
            << QStringList{u"Duna (1984)"_s, u"DUNA 4K"_s} << QStringList{u"Duna|2021|Dune|878,12"_s} << QStringList{u"1"_s};
        // "Duna" does not match "Dune"; the third field does, with the "[L]" tag disregarded.
        QTest::addRow("alternative title")
            << QStringList{u"Dune (2021) [L]"_s} << QStringList{u"Duna|2021|Dune|878"_s} << QStringList{u"0"_s};
        // For 2020, the year 2022 is two off and refused, while 2021 is one off and accepted,
        // although it comes later in the catalog.
        QTest::addRow("difference of one")
            << QStringList{u"Tenet (2022)"_s, u"Tenet (2021)"_s} << QStringList{u"Tenet|2020||"_s} << QStringList{u"1"_s};
        // Only a bracketed year is split from the name. Here 2021 remains part of the title, which
        // therefore differs from "Tenet", close as the year is.
        QTest::addRow("unbracketed year stays in the key")
            << QStringList{u"Tenet 2021"_s} << QStringList{u"Tenet|2020||"_s} << QStringList{};
        QTest::addRow("empty year takes the first")
            << QStringList{u"Duna (1984)"_s, u"Duna (2021)"_s} << QStringList{u"Duna|||"_s} << QStringList{u"0"_s};
        QTest::addRow("each item once")
            << QStringList{u"Duna (2021)"_s} << QStringList{u"Duna|2021||"_s, u"Duna|2021||"_s} << QStringList{u"0"_s};
        // The first line cannot take the 1984 item, so it uses up the yearless one; the second
        // line is left with item 1.
        QTest::addRow("remake taken by the second line")
            << QStringList{u"Duna"_s, u"Duna (1984)"_s} << QStringList{u"Duna|2021||"_s, u"Duna|1984||"_s}
            << QStringList{u"0"_s, u"1"_s};
        // An unreadable year is not the same as an empty one: the dated item is passed over and
        // the yearless one taken.
        QTest::addRow("unreadable line year")
            << QStringList{u"Duna (2021)"_s, u"Duna"_s} << QStringList{u"Duna|20xx||"_s} << QStringList{u"1"_s};
        // Neither title yields a key, and two missing keys must not count as equal, or unrelated
        // titles would match.
        QTest::addRow("title without key matches nothing")
            << QStringList{u"ワンピース"_s} << QStringList{u"進撃の巨人|2013||"_s} << QStringList{};
        QTest::addRow("missing fields") << QStringList{u"Duna"_s} << QStringList{u"Duna"_s} << QStringList{u"0"_s};
    }
    void resolvingLines()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, ids);
        QList<CatalogItem> items;
        for (qsizetype i = 0; i < names.size(); ++i)
            items.append(movie(QString::number(i), names[i]));
        QCOMPARE(idsOf(resolveTitleLines(lines, catalogOf(items))), ids);
    }

    void genreIdsOfALine()
    {
        const Catalog catalog = catalogOf({movie(u"1"_s, u"Duna (2021)"_s), movie(u"2"_s, u"Tenet"_s)});
        // In the second line the blank before 99 is tolerated, "abc" is no number and 12345 is no
        // known genre, so only 99 remains.
        const auto resolved = resolveTitleLines({u"Duna|2021|Dune|878,12"_s, u"Tenet||| 99,abc,12345"_s}, catalog);
        QCOMPARE(resolved.size(), 2);
        QCOMPARE(resolved[0].genreIds, QList<int>({878, 12}));
        QCOMPARE(resolved[1].genreIds, QList<int>({99}));
        QVERIFY(resolveTitleLines({u"Duna|||"_s}, Catalog()).isEmpty());
        QVERIFY(resolveTitleLines({}, catalog).isEmpty());
    }

    void genreNames()
    {
        // The size and first entry pin the table and its order; adding a genre means changing this
        // count.
        QCOMPARE(GenreNames::entries().size(), 27);
        QCOMPARE(GenreNames::entries().first().second, u"Ação"_s);
        QCOMPARE(GenreNames::name(878), u"Ficção científica"_s);
        QVERIFY(!GenreNames::contains(12345));
    }

    void filteringByKeyOrGenre()
    {
        const Catalog catalog = catalogOf({movie(u"1"_s, u"Ação Total"_s), movie(u"2"_s, u"Drama Total"_s)});
        const auto resolved = resolveTitleLines({u"Ação Total|||28"_s, u"Drama Total|||18"_s}, catalog);
        QCOMPARE(idsOf(filterResolvedTitles(resolved, u"a"_s, 18)), QStringList{u"2"_s});  // one letter: genre
        QCOMPARE(idsOf(filterResolvedTitles(resolved, u" "_s, std::nullopt)).size(), 2);
        // "ACA" finds "Ação Total" because case and accents are disregarded. Had genre 18 still
        // applied, title 1, which has genre 28, would have been filtered out.
        QCOMPARE(idsOf(filterResolvedTitles(resolved, u"ACA"_s, 18)), QStringList{u"1"_s}); // key: genre ignored
        QCOMPARE(idsOf(filterResolvedTitles(resolved, u"total"_s, std::nullopt)).size(), 2);
    }

    // Item 0 is the film itself, item 2 has no cover and item 3 is in another category. That
    // leaves 1 and 4 to 14, twelve candidates, of which the rail keeps the first ten, ending at
    // 12.
    void similarRailFallsBackToTheCategory()
    {
        QList<CatalogItem> items{movie(u"0"_s, u"O Filme"_s, u"1"_s)};
        for (int i = 1; i <= 14; ++i)
            items.append(movie(QString::number(i), u"Outro %1"_s.arg(i), i == 3 ? u"2"_s : u"1"_s, i != 2));
        const Catalog catalog = catalogOf(items);
        // Nothing is asked of this service beforehand, so it holds no similar titles and the rail
        // has only the category to draw on.
        MetadataService service(u"http://127.0.0.1:9/api"_s);
        const QList<CatalogItem> rail = similarForMovie(items[0], TitleDetails{}, catalog, true, service);
        QCOMPARE(idsOf(rail), QStringList({u"1"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s,
                                           u"11"_s, u"12"_s}));
        QVERIFY(similarForMovie(items[0], TitleDetails{}, Catalog(), true, service).isEmpty());
    }

    void logoAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logo"); // "<none>": not answered, not cached
        QTest::addRow("absolute") << 200 << QByteArray("application/json") << QByteArray("{\"logo\":\"https://i/l.png\"}")
                                  << u"https://i/l.png"_s;
        QTest::addRow("relative") << 200 << QByteArray("application/json") << QByteArray("{\"logo\":\"/t/p/l.png\"}") << QString();
        QTest::addRow("absent") << 200 << QByteArray("application/json") << QByteArray("{}") << QString();
        QTest::addRow("not an object") << 200 << QByteArray("application/json") << QByteArray("[1]") << QString();
        // Byte E7 is "ç" in Latin-1 but not valid UTF-8 here, so the row passes only if the
        // charset in the content type is honoured.
        QTest::addRow("latin-1 body") << 200 << QByteArray("application/json; charset=iso-8859-1")
                                      << QByteArray("{\"logo\":\"http://i/\xe7.png\"}") << u"http://i/ç.png"_s;
        QTest::addRow("bad JSON") << 200 << QByteArray("application/json") << QByteArray("{") << u"<none>"_s;
        // The body holds a usable logo, so this shows that the status alone makes it a failure.
        QTest::addRow("status 500") << 500 << QByteArray("application/json") << QByteArray("{\"logo\":\"https://i\"}")
                                    << u"<none>"_s;
    }
    void logoAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, logo);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Response::of(status, contentType, body); });
        MetadataService service(server.url() + u"/api"_s);

        // The padding must be trimmed, and the "&" percent-encoded, or it would end the `name`
        // item early in the query.
        const auto first = QCoro::waitFor(service.titleLogo(u" Duna & Cia "_s, QString(), true));
        QCOMPARE(first.value_or(u"<none>"_s), logo);
        QCOMPARE(server.requests().size(), 1);
        const QUrl asked = server.requests().first().url();
        QCOMPARE(asked.path(), u"/api/tmdb/meta"_s);
        const QUrlQuery query(asked);
        QCOMPARE(query.queryItemValue(u"name"_s, QUrl::FullyDecoded), u"Duna & Cia"_s);
        // A logo request carries `year` even when it is empty; a similar-titles request leaves it
        // out, as similarAnswers() checks.
        QVERIFY(query.hasQueryItem(u"year"_s));
        QCOMPARE(query.queryItemValue(u"series"_s), u"1"_s);

        // The unpadded name must reach the same cache entry as the padded one above.
        QCoro::waitFor(service.titleLogo(u"Duna & Cia"_s, QString(), true));
        QCOMPARE(server.requests().size(), logo == u"<none>" ? 2 : 1); // answers are cached, failures are not
        // A blank name is answered with an empty string and no request, so the count below stays
        // where it was.
        QCOMPARE(QCoro::waitFor(service.titleLogo(u"  "_s, QString(), false)), std::optional<QString>(QString()));
        QCOMPARE(server.requests().size(), logo == u"<none>" ? 2 : 1);
    }

    void similarAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("cached");
        // Entries that are not strings keep their place: 5 becomes "5" and null an empty line.
        QTest::addRow("lines") << 200 << QByteArray("{\"itens\":[\"Duna|2021||878\",5,null]}")
                               << QStringList{u"Duna|2021||878"_s, u"5"_s, QString()} << true;
        QTest::addRow("invalid UTF-8 replaced") << 200 << QByteArray("{\"itens\":[\"A\xff|2020||\"]}")
                                                << QStringList{u"A\uFFFD|2020||"_s} << true;
        QTest::addRow("no itens") << 200 << QByteArray("{\"x\":1}") << QStringList{} << true;
        // Unlike for logos, unreadable JSON with status 200 counts as an answer: the empty list is
        // cached and not asked for again.
        QTest::addRow("bad JSON") << 200 << QByteArray("<html>") << QStringList{} << true;
        QTest::addRow("status 404") << 404 << QByteArray("{\"itens\":[\"x\"]}") << QStringList{} << false;
    }
    void similarAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        QFETCH(bool, cached);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Response::of(status, "application/json", body); });
        MetadataService service(server.url() + u"/api"_s);
        QCOMPARE(QCoro::waitFor(service.similarTitles(u"Duna"_s, QString())), lines);
        QVERIFY(!QUrlQuery(server.requests().first().url()).hasQueryItem(u"year"_s));
        // has_value() tells a cached empty list from no entry. The lookup uses other case and
        // padding than the request did, so the key must disregard both.
        QCOMPARE(service.cachedSimilarTitles(u" DUNA "_s, QString()).has_value(), cached);
        // The year is part of the key: what was stored without one must not serve a lookup for
        // 2021.
        QVERIFY(!service.cachedSimilarTitles(u"Duna"_s, u"2021"_s));
    }

    void concurrentAskersShareOneRequest()
    {
        // The 300 ms delay keeps the first request pending while the second caller asks.
        LoopbackHttpServer server([](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response::of(200, "application/json", "{\"itens\":[\"Tenet|2020||\"]}", 300);
        });
        MetadataService service(server.url() + u"/api"_s);
        // Both tasks start before the event loop gets to run, so the second cannot find a cached
        // answer and has to join the request under way.
        auto first = service.similarTitles(u"Duna"_s, u"2021"_s);
        auto second = service.similarTitles(u"duna "_s, u"2021"_s);
        QCOMPARE(QCoro::waitFor(first), QStringList{u"Tenet|2020||"_s});
        QCOMPARE(QCoro::waitFor(second), QStringList{u"Tenet|2020||"_s});
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(QUrlQuery(server.requests().first().url()).queryItemValue(u"year"_s), u"2021"_s);
        QCOMPARE(QCoro::waitFor(service.similarTitles(u"Duna"_s, u"2021"_s)).size(), 1);
        QCOMPARE(server.requests().size(), 1);
    }

    // Without a backend the logo and similar titles answer empty at once, without trying a request.
    void noBackendAnswersEmptyAtOnce()
    {
        // Braces are needed: with parentheses the line would declare a function instead of an
        // object.
        MetadataService service{QString()};
        auto logo = service.titleLogo(u"Duna"_s, u"2021"_s, false);
        auto similar = service.similarTitles(u"Duna"_s, u"2021"_s);
        // Readiness is checked before waitFor() can run an event loop, which proves that the
        // answers needed no waiting.
        QVERIFY(logo.isReady());
        QVERIFY(similar.isReady());
        QCOMPARE(QCoro::waitFor(logo), std::optional<QString>(QString()));
        QCOMPARE(QCoro::waitFor(similar), QStringList());
    }

    // One entry per title opened over a long session: the caches keep the newest ones, within their
    // entry and byte bounds.
    void cachesStayBounded()
    {
        // The handler captures this by reference, so raising it later makes the following answers
        // large without a new server.
        qsizetype padding = 0;
        LoopbackHttpServer server([&padding](const LoopbackHttpServer::Request &request) {
            const QString name = QUrlQuery(request.url()).queryItemValue(u"name"_s);
            const QByteArray pad(padding, 'a');
            if (request.path.endsWith("/meta"))
                return LoopbackHttpServer::Response::json("{\"logo\":\"http://l/" + name.toUtf8() + pad + "\"}");
            return LoopbackHttpServer::Response::json("{\"itens\":[\"" + name.toUtf8() + "|2020||\",\"" + pad + "\"]}");
        });
        MetadataService service(server.url() + u"/api"_s);
        // Twenty titles more than the cache may hold: the count must stop at the limit, with
        // "Filme 0" dropped and the last title kept.
        const int titles = int(MetadataService::maxSimilar) + 20;
        for (int i = 0; i < titles; ++i)
            QCOMPARE(QCoro::waitFor(service.similarTitles(u"Filme %1"_s.arg(i), QString())).size(), 2);
        QCOMPARE(service.cachedSimilarCount(), MetadataService::maxSimilar);
        QVERIFY(!service.cachedSimilarTitles(u"Filme 0"_s, QString()));
        QVERIFY(service.cachedSimilarTitles(u"Filme %1"_s.arg(titles - 1), QString()));

        // 600 * 1024 is 614400 characters; at two bytes each in a QString that makes 1228800
        // bytes, so the byte bounds come into play after few entries.
        padding = 600 * 1024; // answers of more than a megabyte in memory each
        for (int i = 0; i < 5; ++i) {
            QVERIFY(QCoro::waitFor(service.titleLogo(u"Grande %1"_s.arg(i), QString(), false)).has_value());
            QCoro::waitFor(service.similarTitles(u"Grande %1"_s.arg(i), QString()));
        }
        // A padded logo takes at least padding * 2 bytes, so the byte limit divided by that is the
        // most entries that can fit.
        QVERIFY(service.cachedLogoCount() <= MetadataService::maxLogoBytes / (padding * 2));
        QVERIFY(service.cachedSimilarBytes() <= MetadataService::maxSimilarBytes);
        const qsizetype asked = server.requests().size();
        QVERIFY(QCoro::waitFor(service.titleLogo(u"Grande 4"_s, QString(), false))->endsWith(u'a'));
        QCOMPARE(server.requests().size(), asked); // the newest stayed
    }

    void slowAnswersGiveUpWithoutCaching()
    {
        LoopbackHttpServer server([](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response::of(200, "application/json", "{\"itens\":[\"x\"],\"logo\":\"http://l\"}", 1500);
        });
        MetadataService service(server.url() + u"/api"_s);
        // Well below the server's 1500 ms, so both calls give up while their answers are still to
        // come.
        service.setTimeoutsForTests(200ms, 200ms);
        QCOMPARE(QCoro::waitFor(service.similarTitles(u"Duna"_s, QString())), QStringList());
        // A time-out and a real empty answer both return an empty list; only the missing cache
        // entry tells them apart. For logos, nullopt does.
        QVERIFY(!service.cachedSimilarTitles(u"Duna"_s, QString()));
        QCOMPARE(QCoro::waitFor(service.titleLogo(u"Duna"_s, QString(), false)), std::nullopt);
        // Nothing arrives later either: the server's late answers are sent or dropped.
        QTRY_COMPARE(server.open(), 0);
        // Lets events still queued after the server's last exchange be handled, so a late store
        // into the cache would show in the check below.
        QCoreApplication::processEvents();
        QVERIFY(!service.cachedSimilarTitles(u"Duna"_s, QString()));
    }

    void similarRailPrefersResolvedSimilarTitles()
    {
        LoopbackHttpServer server([](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response::of(200, "application/json",
                                                    "{\"itens\":[\"Tenet|2020||\",\"Duna|2021||\",\"Sem Capa|||\",\"Adulto|||\"]}");
        });
        MetadataService service(server.url() + u"/api"_s);
        TitleDetails details;
        details.year = u"2021"_s;
        // Fills the cache first: similarForMovie() returns a plain list rather than a task, so the
        // lines must already be there, under the same title and year.
        QCoro::waitFor(service.similarTitles(u"Duna"_s, u"2021"_s));

        const QList<CatalogItem> items{movie(u"1"_s, u"Duna (2021)"_s), movie(u"2"_s, u"Irmão"_s),
                                       movie(u"3"_s, u"Tenet (2020)"_s, u"9"_s), movie(u"4"_s, u"Sem Capa"_s, u"1"_s, false),
                                       movie(u"5"_s, u"Adulto"_s, u"18"_s)};
        const Catalog catalog = Catalog::fromItems(CatalogKind::filmes, 0,
                                                   {Category{u"1"_s, u"Filmes"_s, 3}, Category{u"9"_s, u"Ação"_s, 1},
                                                    Category{u"18"_s, u"Adultos"_s, 1}},
                                                   items);
        // Tenet leads as a resolved line despite its other category. Duna is the film itself, item
        // 4 has no cover and item 5 is held back by the lock; item 2 then follows from the film's
        // own category.
        QCOMPARE(idsOf(similarForMovie(items[0], details, catalog, true, service)), QStringList({u"3"_s, u"2"_s}));
        // unlocked: the adult title may follow
        QCOMPARE(idsOf(similarForMovie(items[0], details, catalog, false, service)),
                 QStringList({u"3"_s, u"5"_s, u"2"_s}));
    }
};

// The tests need an event loop but no windows, so a core application is enough. The moc include
// below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMetadata)
#include "tst_metadata.moc"
