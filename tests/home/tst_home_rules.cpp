// The home page's list rules and the streaming page's filters, on small hand-made catalogs.

#include "home/HomeModels.h"
#include "home/HomeRules.h"
#include "home/ProviderPageController.h"
#include "home/StreamingProviders.h"
#include "settings/ParentalLock.h"

#include "TempDataHome.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

/// `count` items "<prefix>1".."<prefix>N" in category "1", newest first; `adultFirst` puts one item
/// of an adult category in front.
Catalog catalogOf(CatalogKind kind, const QString &prefix, int count, bool adultFirst = false)
{
    // Items are appended in display order, so an item's position in this list is its row in the
    // catalog: "m1" is row 0, or row 1 when the adult item goes in front.
    QList<CatalogItem> items;
    QList<Category> categories{{u"1"_s, u"Geral"_s, count}};
    if (adultFirst) {
        // The adult item must go in before the loop to count as the newest. It has no cover, and
        // its id and name are the prefix plus "x", such as "mx", so it can't be mistaken for a
        // numbered title.
        items.append(CatalogItem(kind, prefix + u"x"_s, prefix + u"x"_s, std::nullopt, std::nullopt, u"99"_s));
        categories.append({u"99"_s, u"Adultos"_s, 1});
    }
    for (int i = 1; i <= count; ++i)
        items.append(CatalogItem(kind, prefix + QString::number(i), prefix + QString::number(i),
                                 u"http://127.0.0.1/c/"_s + prefix + QString::number(i) + u".jpg"_s));
    return Catalog::fromItems(kind, 0, categories, items);
}

// The names on one line, in list order, so that a single string comparison checks both which
// titles came back and their order. An empty list gives an empty string.
QString names(const QList<CatalogItem> &items)
{
    QStringList list;
    for (const CatalogItem &item : items)
        list << item.name();
    return list.join(u' ');
}

// Credentials built from the same kind of JSON object as a stored account. toStdString() gives
// UTF-8, which keeps a letter such as "é" intact in the password.
ServerCredentials account(const QString &server, const QString &user, const QString &password)
{
    nlohmann::ordered_json object;
    object["server_url"] = server.toStdString();
    // The port field stays empty because the server address already carries its own port.
    object["server_port"] = "";
    object["username"] = user.toStdString();
    object["password"] = password.toStdString();
    return ServerCredentials(object);
}

// A half-hearted watch: 600 s into 3600 s, so 3000 s or 50 minutes are left. The key doubles as
// the title, and a seriesId is given for episodes, whose key alone does not say which series they
// belong to.
ProgressEntry entry(const QString &key, std::optional<QString> seriesId = std::nullopt)
{
    ProgressEntry e;
    e.key = key;
    e.title = key;
    e.url = u"http://old.example:8080/movie/a/b/1.mp4"_s;
    e.position = 600;
    e.duration = 3600;
    e.seriesId = seriesId;
    return e;
}

// Keeps the order of the entries, so comparisons also catch a reordering.
QStringList keys(const QList<ProgressEntry> &entries)
{
    QStringList list;
    for (const ProgressEntry &e : entries)
        list << e.key;
    return list;
}

// A movie whose id and name are the same, with its genres passed on as given, repeats included;
// genreOrder() relies on that.
ResolvedTitle resolved(const QString &name, QList<int> genres)
{
    return ResolvedTitle{CatalogItem(CatalogKind::filmes, name, name, std::nullopt, std::nullopt, u"1"_s), genres};
}

// Reads the titles through the model's role, row by row, as a view would, so the filters are
// judged by what the page shows and in which order.
QStringList gridNames(const TitleGridModel *grid)
{
    QStringList list;
    for (int row = 0; row < grid->rowCount(); ++row)
        list << grid->index(row, 0).data(TitleGridModel::TitleRole).toString();
    return list;
}

// Returns a list and not one id, so that no highlighted genre, or two at once, shows up as a
// difference.
QList<int> selectedGenres(const GenreListModel *genres)
{
    QList<int> ids;
    for (int row = 0; row < genres->rowCount(); ++row) {
        if (genres->index(row, 0).data(GenreListModel::SelectedRole).toBool())
            ids << genres->index(row, 0).data(GenreListModel::GenreIdRole).toInt();
    }
    return ids;
}

} // namespace

// Rule functions are called directly on small catalogs; the list models and the page controller
// are driven through their public calls and then read back by role. Slots ending in _data supply
// the rows for the slot of the same name without the suffix.
class TestHomeRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataHome> m_home;

private Q_SLOTS:
    // Qt Test calls this before each test function, and before each row of a data-driven one.
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        // The lock is shared by the whole process, so its state would otherwise carry over from
        // one test to the next.
        ParentalLock::instance().resetForTests();
    }

    // The expected lists alternate movie and series, movie first, and stop at six. Once one kind
    // runs out, the other takes the places left, still in its own order.
    void heroList_data()
    {
        QTest::addColumn<int>("movies");
        QTest::addColumn<int>("series");
        QTest::addColumn<QString>("expected");
        // The pairs m1 s1 and m2 s2 use four places; with no third movie, s3 and s4 take the last
        // two.
        QTest::addRow("series fill in") << 2 << 10 << u"m1 s1 m2 s2 s3 s4"_s;
        QTest::addRow("movies fill in") << 10 << 1 << u"m1 s1 m2 m3 m4 m5"_s;
        QTest::addRow("enough of both") << 10 << 10 << u"m1 s1 m2 s2 m3 s3"_s;
        QTest::addRow("no movies") << 0 << 3 << u"s1 s2 s3"_s;
        // Two titles give a list of two: nothing is repeated to reach six.
        QTest::addRow("few titles") << 1 << 1 << u"m1 s1"_s;
        // A null QString compares equal to the empty string that names() returns for no items.
        QTest::addRow("nothing") << 0 << 0 << QString();
    }
    void heroList()
    {
        QFETCH(int, movies);
        QFETCH(int, series);
        QFETCH(QString, expected);
        const Catalog m = catalogOf(CatalogKind::filmes, u"m"_s, movies);
        const Catalog s = catalogOf(CatalogKind::series, u"s"_s, series);
        // The last argument leaves out adult titles. These catalogs have none, so it has no effect
        // on the rows above.
        QCOMPARE(names(HomeRules::heroList(m, s, true)), expected);
    }

    // The movie catalog has 13 rows, the adult "mx" at row 0 and m1 to m12 after it. The series
    // catalog is empty, so the hero list is filled from movies alone.
    void adultTitlesLeaveTheListsWhileLocked()
    {
        const Catalog m = catalogOf(CatalogKind::filmes, u"m"_s, 12, true);
        const Catalog s = catalogOf(CatalogKind::series, u"s"_s, 0);
        QCOMPARE(names(HomeRules::heroList(m, s, true)), u"m1 m2 m3 m4 m5 m6"_s);
        // With adult titles allowed, "mx" takes the first place and pushes m6 out of the six.
        QCOMPARE(names(HomeRules::heroList(m, s, false)), u"mx m1 m2 m3 m4 m5"_s);
        QCOMPARE(HomeRules::newestRows(m, 10, true).size(), 10);
        // The results are row numbers in the full catalog, not positions among the visible titles:
        // with row 0 hidden, the first one is 1.
        QCOMPARE(HomeRules::newestRows(m, 10, true).first(), 1u);
        // Fewer visible titles than places: only those.
        QCOMPARE(HomeRules::newestRows(catalogOf(CatalogKind::filmes, u"m"_s, 4), 10, true).size(), 4);
    }

    // Position and duration are in seconds, and what is left is rounded to whole minutes.
    void remainingTime_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("expected");
        // 3599 s is 59.98 minutes and rounds to 60, yet stays in the minutes form. Hours appear
        // from 3600 s left, so the form can't be chosen from the rounded minutes, which would give
        // "1h 0m" here.
        QTest::addRow("just under an hour") << qint64(0) << qint64(3599) << u"60m"_s;
        QTest::addRow("an hour and a minute") << qint64(0) << qint64(3660) << u"1h 1m"_s;
        // 4200 - 600 leaves exactly 3600 s, the smallest remainder shown with hours.
        QTest::addRow("an hour exactly") << qint64(600) << qint64(4200) << u"1h 0m"_s;
        // 30 s is 0.5 of a minute and rounds to 1; the 29 s of the next row is 0.48 and rounds to
        // 0.
        QTest::addRow("half a minute rounds up") << qint64(0) << qint64(30) << u"1m"_s;
        QTest::addRow("under half a minute") << qint64(0) << qint64(29) << u"0m"_s;
        // 3600 - 5000 is negative, and a position past the end must read as nothing left, not as a
        // negative time.
        QTest::addRow("past the end") << qint64(5000) << qint64(3600) << u"0m"_s;
        QTest::addRow("absurd duration is capped") << qint64(0) << qint64(1) << u"0m"_s;
    }
    void remainingTime()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(QString, expected);
        QCOMPARE(HomeRules::remainingTime(position, duration), expected);
    }

    // The duration passed in is half the qint64 range, far more than the answer stands for, so the
    // text shows the ceiling at work and not the plain difference.
    void remainingTimeHasACeiling()
    {
        // 2147483648 s: 596523 h and 14 min (rounded from 14.13).
        QCOMPARE(HomeRules::remainingTime(-1, std::numeric_limits<qint64>::max() / 2), u"596523h 14m"_s);
        // A duration of zero means the length is unknown or empty; the fraction is then 0 and no
        // division by zero takes place.
        QCOMPARE(HomeRules::watchedFraction(90, 0), 0.0);
        QCOMPARE(HomeRules::watchedFraction(90, 180), 0.5);
        // 900 ÷ 180 would be 5, but the fraction is held at 1 so that a progress bar can't run
        // past its end.
        QCOMPARE(HomeRules::watchedFraction(900, 180), 1.0);
    }

    // A stored address has the form server/kind/user/password/rest. For the kinds movie, series
    // and live, the server, user and password are swapped for those of the current account and the
    // rest is kept; an address of another form comes back as it was.
    void retargetAddress_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addRow("movie from another server")
            << u"http://old.example:8080/movie/ana/velha/100001.mp4"_s
            << u"http://new.example:25461/movie/maria%20silva/s3nha%26%C3%A9/100001.mp4"_s;
        // The scheme comes from the current server too, so an https address turns into an http one
        // here.
        QTest::addRow("episode over https")
            << u"https://old.example/series/ana/velha/900000001.mkv"_s
            << u"http://new.example:25461/series/maria%20silva/s3nha%26%C3%A9/900000001.mkv"_s;
        QTest::addRow("live")
            << u"http://old.example/live/ana/velha/1001.ts"_s
            << u"http://new.example:25461/live/maria%20silva/s3nha%26%C3%A9/1001.ts"_s;
        // Just the two parts after the kind, "a" and "b", count as user and password. What
        // follows, "c/d.mp4", stays whole.
        QTest::addRow("deeper tail kept") << u"http://old.example/movie/a/b/c/d.mp4"_s
                                          << u"http://new.example:25461/movie/maria%20silva/s3nha%26%C3%A9/c/d.mp4"_s;
        QTest::addRow("other path unchanged") << u"http://old.example/hls/1001/3.ts"_s << u"http://old.example/hls/1001/3.ts"_s;
        QTest::addRow("not http unchanged") << u"ftp://old.example/movie/a/b/1.mp4"_s << u"ftp://old.example/movie/a/b/1.mp4"_s;
        // The path ends right after the password, so there is no title to point at and the address
        // is left alone.
        QTest::addRow("missing id unchanged") << u"http://old.example/movie/a/b/"_s << u"http://old.example/movie/a/b/"_s;
    }
    void retargetAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // The space, the "&" and the "é" would break or change the path if written raw. They must
        // come out as %20, %26 and %C3%A9, the last being the two UTF-8 bytes of "é".
        const ServerCredentials current = account(u"http://new.example:25461"_s, u"maria silva"_s, u"s3nha&é"_s);
        QCOMPARE(HomeRules::retargetAddress(stored, current), expected);
    }

    // Follows the same four entries through the lock filter, the title lookup and the card model.
    void continueEntries()
    {
        // Series "s1" sits in an adult category here; movie "m404" left the catalog.
        const Catalog m = catalogOf(CatalogKind::filmes, u"m"_s, 3);
        // The adult series is "sx", placed in front of s1 and s2.
        const Catalog s = catalogOf(CatalogKind::series, u"s"_s, 2, true);
        // The episode keys carry episode numbers, 9 and 10, which are in neither catalog; seriesId
        // is what ties them to "sx" and "s2".
        const QList<ProgressEntry> entries{entry(u"filmes:m1"_s), entry(u"episodio:9"_s, u"sx"_s),
                                           entry(u"filmes:m404"_s), entry(u"episodio:10"_s, u"s2"_s)};
        // While locked, episode 9 goes because its series is adult. The entry for m404 stays: a
        // title that can't be found is not treated as adult.
        QCOMPARE(keys(HomeRules::visibleContinueEntries(entries, m, s, true)),
                 QStringList({u"filmes:m1"_s, u"filmes:m404"_s, u"episodio:10"_s}));
        QCOMPARE(keys(HomeRules::visibleContinueEntries(entries, m, s, false)), keys(entries));
        // The episode is resolved to its series through seriesId. An entry whose title is gone
        // gives a null item, which callers have to check for.
        QCOMPARE(HomeRules::titleOfEntry(entries[1], m, s).id(), u"sx"_s);
        QVERIFY(HomeRules::titleOfEntry(entries[2], m, s).isNull());

        ContinueCardModel model;
        // The tester listens to the model's signals and checks its rows and indexes on each
        // change, so both setEntries() calls below are covered, including the one that empties the
        // model.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEntries(entries);
        QCOMPARE(model.rowCount(), 4);
        // (3600 - 600) ÷ 60 = 50 minutes.
        QCOMPARE(model.index(0, 0).data(ContinueCardModel::RemainingRole).toString(), u"Faltam 50m"_s);
        QCOMPARE(model.index(0, 0).data(ContinueCardModel::ProgressRole).toDouble(), 600.0 / 3600.0);
        model.setEntries({});
        QCOMPARE(model.rowCount(), 0);
    }

    // The box gives each logo about the same area whatever its shape: height √(3200 ÷ aspect),
    // width height × aspect, both × 1.42. Netflix, at 3.692, gets 29.44 by 108.69 before scaling,
    // then 41.81 by 154.35.
    void logoBox_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addRow("netflix") << u"netflix"_s << 154.35 << 41.81;
        // At 1.387 the height would be 48.03. It is held at 48, and the width follows from it: 48
        // × 1.387 × 1.42 = 94.54.
        QTest::addRow("hbo max, height capped") << u"hbomax"_s << 94.54 << 68.16;
        // At 6.152 the width would be 140.3. It is held at 112, so 159.04 after scaling, and the
        // height follows: 112 ÷ 6.152 × 1.42 = 25.85.
        QTest::addRow("crunchyroll, width capped") << u"crunchyroll"_s << 159.04 << 25.85;
    }
    void logoBox()
    {
        QFETCH(QString, key);
        QFETCH(double, width);
        QFETCH(double, height);
        const auto provider = StreamingProvider::byKey(key);
        // QVERIFY leaves the function on failure, so the empty optional is not dereferenced below.
        QVERIFY(provider);
        const QSizeF box = StreamingProvider::logoBox(provider->logoAspect);
        // Rounded to hundredths, the precision of the expected numbers.
        QCOMPARE(qRound(box.width() * 100) / 100.0, width);
        QCOMPARE(qRound(box.height() * 100) / 100.0, height);
    }

    // The full provider table in display order; adding, removing or moving a provider means
    // changing these rows and the count in providerTable(). The colours are written as AARRGGBB,
    // and QColor ignores the alpha part of such a value and makes the colour opaque.
    void providerTable_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("aspect");
        QTest::addRow("netflix") << 0 << u"netflix"_s << 8 << u"Netflix"_s << u"netflix.png"_s << QColor(0xFFFFFFFF) << 3.692;
        QTest::addRow("prime") << 1 << u"prime"_s << 119 << u"Prime Video"_s << u"prime-video.png"_s << QColor(0xFFFFFFFF) << 3.25;
        QTest::addRow("appletv") << 2 << u"appletv"_s << 350 << u"Apple TV+"_s << u"apple-tv.png"_s << QColor(0xFF000000) << 2.642;
        QTest::addRow("crunchyroll") << 3 << u"crunchyroll"_s << 283 << u"Crunchyroll"_s << u"crunchyroll.png"_s << QColor(0xFFF47521)
                           << 6.152;
        QTest::addRow("disney") << 4 << u"disney"_s << 337 << u"Disney+"_s << u"disney-plus.png"_s << QColor(0xFFFFFFFF) << 1.842;
        QTest::addRow("globoplay") << 5 << u"globoplay"_s << 307 << u"Globoplay"_s << u"globoplay.png"_s << QColor(0xFF000000) << 4.65;
        QTest::addRow("hbomax") << 6 << u"hbomax"_s << 1899 << u"HBO Max"_s << u"hbo-max.png"_s << QColor(0xFF0D0118) << 1.387;
        QTest::addRow("paramount") << 7 << u"paramount"_s << 531 << u"Paramount+"_s << u"paramount-plus.png"_s << QColor(0xFF00091A)
                           << 4.35;
    }
    void providerTable()
    {
        QFETCH(int, row);
        QFETCH(QString, key);
        QFETCH(int, id);
        QFETCH(QString, label);
        QFETCH(QString, logo);
        QFETCH(QColor, colour);
        QFETCH(double, aspect);
        QCOMPARE(StreamingProvider::all().size(), 8);
        // What the home row's tile of this place draws, and what its click asks the backend for.
        StreamingProviderModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 8);
        const QModelIndex index = model.index(row, 0);
        QCOMPARE(index.data(StreamingProviderModel::KeyRole).toString(), key);
        QCOMPARE(index.data(StreamingProviderModel::LabelRole).toString(), label);
        QCOMPARE(index.data(StreamingProviderModel::LogoRole).toString(), u"streaming/"_s + logo);
        QCOMPARE(index.data(StreamingProviderModel::ColourRole).value<QColor>(), colour);
        // The expected size is worked out from the aspect in the row, so this catches a wrong
        // aspect in the table; the formula itself is checked by logoBox().
        QCOMPARE(index.data(StreamingProviderModel::LogoWidthRole).toDouble(), StreamingProvider::logoBox(aspect).width());
        QCOMPARE(index.data(StreamingProviderModel::LogoHeightRole).toDouble(),
                 StreamingProvider::logoBox(aspect).height());
        QCOMPARE(StreamingProvider::all().at(row).id, id);
        const auto found = StreamingProvider::byKey(key);
        QVERIFY(found);
        QCOMPARE(found->id, id);
        // Keys are matched with case: "netflix" is found, "NETFLIX" is not.
        QVERIFY(!StreamingProvider::byKey(key.toUpper()));
    }

    void unknownAspectIsThreeToOne()
    {
        // A key has to match whole: "hbo" does not find "hbomax".
        QVERIFY(!StreamingProvider::byKey(u"hbo"_s));
        // h = √(3200 ÷ 3), w = 3h, both × 1.42.
        const QSizeF box = StreamingProvider::logoBox(0);
        QCOMPARE(qRound(box.width() * 100) / 100.0, 139.13);
        QCOMPARE(qRound(box.height() * 100) / 100.0, 46.38);
    }

    void genreOrder()
    {
        // 18 twice, 35 twice (first seen later), 28 once; a genre repeated in one line counts once.
        const QList<ResolvedTitle> titles{resolved(u"a"_s, {28, 18}), resolved(u"b"_s, {35, 18, 18}),
                                          resolved(u"c"_s, {35})};
        const auto counts = ProviderFilter::genreCounts(titles);
        // 28 is seen first of all but has one title, so it goes last. 18 and 35 tie at two titles,
        // and 18 comes first because title "a" already had it.
        QCOMPARE(counts, (QList<std::pair<int, int>>{{18, 2}, {35, 2}, {28, 1}}));
        // A chosen genre is kept as long as some title has it, even if it isn't the most common.
        // 99 has no title, so the choice falls back to the first of the order, 18; without genres
        // there is none to choose.
        QCOMPARE(ProviderFilter::effectiveGenre(counts, 28), std::optional<int>(28));
        QCOMPARE(ProviderFilter::effectiveGenre(counts, 99), std::optional<int>(18));
        QCOMPARE(ProviderFilter::effectiveGenre({}, 28), std::nullopt);
    }

    // One page taken through a chain of filter changes, each step starting from the state the last
    // one left, so the order of the calls matters.
    void providerPageFilters()
    {
        ProviderPageController page;
        // Both testers stay attached until the end and check the two models through each change
        // below.
        QAbstractItemModelTester genresTester(page.genres(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester gridTester(page.grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        page.setProviderKey(u"netflix"_s);
        QCOMPARE(page.searchHint(), u"Buscar em Netflix..."_s);
        // The first list holds the movies, the second the series, left empty for the last step.
        // Genre 28 has two titles, 35 and 878 one each, so 28 is chosen and Amelie is filtered
        // out.
        page.takeResultForTests({{resolved(u"Matrix"_s, {28, 878}), resolved(u"Amelie"_s, {35}),
                                  resolved(u"Mad Max"_s, {28})},
                                 {}});
        // The most common genre first, and chosen.
        QCOMPARE(gridNames(page.grid()), QStringList({u"Matrix"_s, u"Mad Max"_s}));
        QCOMPARE(selectedGenres(page.genres()), QList<int>{28});

        page.selectGenre(35);
        QCOMPARE(gridNames(page.grid()), QStringList{u"Amelie"_s});
        // One letter keeps the genre filter and its highlight.
        page.setQuery(u"m"_s);
        QCOMPARE(gridNames(page.grid()), QStringList{u"Amelie"_s});
        QCOMPARE(selectedGenres(page.genres()), QList<int>{35});
        // Two letters search every title and unselect the genre.
        page.setQuery(u"ma"_s);
        // Neither title has genre 35, which was chosen until now, so the search ignores the genre.
        // It also ignores case: "ma" finds "Matrix".
        QCOMPARE(gridNames(page.grid()), QStringList({u"Matrix"_s, u"Mad Max"_s}));
        QVERIFY(selectedGenres(page.genres()).isEmpty());
        page.setQuery(u"zz"_s);
        QCOMPARE(page.emptyText(), u"Nada encontrado para \"zz\"."_s);
        // A genre click empties the search.
        QSignalSpy queryChanges(&page, &ProviderPageController::queryChanged);
        page.selectGenre(28);
        QCOMPARE(page.query(), QString());
        QCOMPARE(queryChanges.size(), 1);
        QCOMPARE(gridNames(page.grid()).size(), 2);

        // The series side has no titles and no search is active, so the text speaks of the
        // provider's series and not of a search without results.
        page.setKindValue(int(CatalogKind::series));
        QCOMPARE(page.grid()->rowCount(), 0);
        QCOMPARE(page.emptyText(), u"O catálogo não tem séries de Netflix no momento."_s);
    }

    // A result without movies but with series moves the page from its initial movies side to
    // series, so the user doesn't land on an empty grid.
    void onlySeriesOpensOnTheSeriesSide()
    {
        ProviderPageController page;
        page.setProviderKey(u"appletv"_s);
        QCOMPARE(page.kind(), CatalogKind::filmes);
        const ResolvedTitle show{CatalogItem(CatalogKind::series, u"7"_s, u"Show"_s), {18}};
        page.takeResultForTests({{}, {show}});
        QCOMPARE(page.kind(), CatalogKind::series);
        QCOMPARE(page.movieCount(), 0);
        QCOMPARE(page.seriesCount(), 1);
        QCOMPARE(gridNames(page.grid()), QStringList{u"Show"_s});
    }

    void noBackendAnswersEmptyAtOnce()
    {
        // The braces matter: with round brackets this line would declare a function. The catalog
        // is also declared before the page, so it is destroyed after it and the pointer given to
        // the page stays valid.
        StreamingCatalog catalog{QString()};
        const Catalog m = catalogOf(CatalogKind::filmes, u"m"_s, 3);
        const Catalog s = catalogOf(CatalogKind::series, u"s"_s, 3);
        ProviderPageController page;
        page.setStreamingCatalogForTests(&catalog);
        page.setProviderKey(u"prime"_s);
        page.setCatalogs(m, s);
        // Nothing to wait for: the answer is there before the event loop turns.
        QVERIFY(page.isLoaded());
        QCOMPARE(page.emptyText(), u"O catálogo não tem filmes de Prime Video no momento."_s);
        // The immediate empty answer is not stored as a cached result for the provider.
        QVERIFY(!catalog.cachedTitles(u"prime"_s, m, s));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHomeRules)
#include "tst_home_rules.moc"
