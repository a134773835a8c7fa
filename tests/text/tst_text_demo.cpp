/*
 * Runs the title services against a demo server that it starts, and checks what they return, what
 * they keep and how often they ask. One server and one API client serve the whole class, while the
 * services are made anew in each test, so what one test has fetched cannot answer another. Many
 * checks pair a result with the server's request count: a repeated call that leaves the count
 * unchanged was answered from what the service holds. The counts are absolute, so they depend on
 * the reset before each test.
 */
#include "catalog/PlayerApiClient.h"
#include "base/RequestError.h"
#include "storage/DetailsFile.h"
#include "text/Metadata.h"
#include "text/TitleDetails.h"
#include "text/TitleText.h"

#include "AwaitTask.h"
#include "DemoCatalog.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

class TestTextDemo : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    // Created once the server has started, because the credentials need its port.
    std::unique_ptr<PlayerApiClient> m_client;

    int requests(const QString &action) const
    {
        return DemoControl::requestCount(m_server.providerUrl(), u"/player_api.php"_s, action);
    }

private Q_SLOTS:
    // Qt Test calls this once before the tests; if the check fails, the client stays null and the
    // test functions are not run.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_client = std::make_unique<PlayerApiClient>(DemoControl::credentials(m_server.port()));
    }
    // Qt Test calls this before each test function, so the expected counts need no allowance for
    // earlier tests.
    void init()
    {
        DemoControl::reset(m_server.providerUrl());
    }

    void movieDetailsAreAskedOnceAndSavedOnce()
    {
        QTemporaryDir dir;
        TitleDetailsService service(m_client.get(), u"demo"_s, nullptr, dir.path());
        // Long enough for the fetches below to share one write, and short enough for the
        // three-second wait.
        service.detailsFile().setSaveDelayForTests(400ms);
        // Attached before the first fetch, so a save made too early would also count against the
        // final size of 1.
        QSignalSpy saved(&service.detailsFile(), &DetailsFile::saveFinished);

        const TitleDetails full = QCoro::waitFor(service.movieDetails(u"100001"_s));
        QVERIFY(full.plot && full.year && full.duration && full.backdrop && full.logo);
        QVERIFY(full.backdrop->startsWith(u"http"));
        QCOMPARE(full.year->size(), 4);
        QCOMPARE(QCoro::waitFor(service.movieDetails(u"100001"_s)), full);
        QCOMPARE(requests(u"get_vod_info"_s), 1);

        // Nothing known: not kept, so the next opening asks again.
        QVERIFY(QCoro::waitFor(service.movieDetails(u"100002"_s)).isEmpty());
        QVERIFY(QCoro::waitFor(service.movieDetails(u"100002"_s)).isEmpty());
        // One request for 100001 and two for 100002, whose empty answers were not kept.
        QCOMPARE(requests(u"get_vod_info"_s), 3);

        // A burst of fetches writes the file once, after the last.
        for (int id = 100003; id < 100013; ++id)
            QCoro::waitFor(service.movieDetails(QString::number(id)));
        // wait() answers to a signal that arrives after the call, so it has to start before the
        // save delay runs out.
        QVERIFY(saved.wait(3000));
        QVERIFY(!service.detailsFile().savePendingForTests()); // and no other one to come
        QCOMPARE(saved.size(), 1);
        QFile file(service.detailsFile().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const json stored = json::parse(file.readAll().toStdString());
        QVERIFY(stored.contains("100001"));
        QVERIFY(!stored.contains("100002"));
        // The stored record carries a time under t that is not part of TitleDetails, so the record
        // still reads back equal to full.
        QVERIFY(stored["100001"]["t"].is_number_integer());
        QCOMPARE(TitleDetails::fromRecord(stored["100001"]), full);
    }

    // An entry older than seven days is ignored on reading and gone after the next save, while a
    // younger one keeps its original time. Ids 7 and 8 are eight and six days old, one on either
    // side of the limit.
    void detailsFileKeepsSevenDays()
    {
        QTemporaryDir dir;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 sixDaysAgo = now - 6LL * 86'400'000;
        {
            // The name demo is part of the file name and must match the one given to the service.
            // The inner block closes and flushes the file before the service reads it.
            QFile file(dir.path() + u"/fichas_demo.json"_s);
            QVERIFY(file.open(QIODevice::WriteOnly));
            json content = json::object();
            content["7"] = json{{"s", "Velho"}, {"t", now - 8LL * 86'400'000}};
            content["8"] = json{{"s", "Recente"}, {"a", "2001"}, {"t", sixDaysAgo}};
            file.write(QByteArray::fromStdString(content.dump()));
        }
        TitleDetailsService service(m_client.get(), u"demo"_s, nullptr, dir.path());
        service.detailsFile().setSaveDelayForTests(200ms);
        QCoro::waitFor(service.loadDetailsFile());
        QVERIFY(!service.knownMovieDetails(u"7"_s));
        QCOMPARE(QCoro::waitFor(service.movieDetails(u"8"_s)).plot, std::optional<QString>(u"Recente"_s));
        QCOMPARE(requests(u"get_vod_info"_s), 0);

        QSignalSpy saved(&service.detailsFile(), &DetailsFile::saveFinished);
        QCoro::waitFor(service.movieDetails(u"100001"_s));
        QVERIFY(saved.wait(3000));
        QFile file(service.detailsFile().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const json stored = json::parse(file.readAll().toStdString());
        QVERIFY(!stored.contains("7"));
        // Being read does not renew the time; otherwise an entry opened often would outlive the
        // limit.
        QCOMPARE(stored["8"]["t"].get<qint64>(), sixDaysAgo);
    }

    // An error status and a cut-off answer both end as empty details and not as an exception. The
    // third call uses the same id and service, so it also proves that neither failure was kept.
    void failedMovieRequestsGiveEmptyDetails()
    {
        QTemporaryDir dir;
        TitleDetailsService service(m_client.get(), u"demo"_s, nullptr, dir.path());
        DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"action"_s, u"get_vod_info"_s}, {u"fault"_s, u"status"_s}});
        QVERIFY(QCoro::waitFor(service.movieDetails(u"100001"_s)).isEmpty());
        DemoControl::clearFaults(m_server.providerUrl());
        DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"action"_s, u"get_vod_info"_s}, {u"fault"_s, u"truncate"_s}});
        QVERIFY(QCoro::waitFor(service.movieDetails(u"100001"_s)).isEmpty());
        DemoControl::clearFaults(m_server.providerUrl());
        QVERIFY(QCoro::waitFor(service.movieDetails(u"100001"_s)).plot);
    }

    void seriesInfoOfTheShowcaseSeries()
    {
        QTemporaryDir dir;
        TitleDetailsService service(m_client.get(), u"demo"_s, nullptr, dir.path());
        const SeriesInfo info = QCoro::waitFor(service.seriesInfo(u"700001"_s));
        QVERIFY(info.details.plot);
        QVERIFY(!info.episodes.isEmpty());
        QList<int> seasons;
        for (qsizetype i = 0; i < info.episodes.size(); ++i) {
            const Episode &e = info.episodes[i];
            // Appends a season whenever it changes, so a season split over two places would be
            // listed twice. The expected 1, 2, 10 also rules out sorting as text, which would give
            // 1, 10, 2.
            if (seasons.isEmpty() || seasons.last() != e.season)
                seasons.append(e.season);
            if (i > 0 && info.episodes[i - 1].season == e.season)
                QVERIFY(info.episodes[i - 1].episodeNumber <= e.episodeNumber);
        }
        QCOMPARE(seasons, QList<int>({1, 2, 10}));
        // Season 1: the episode without a number sorts first; stills null, "null" and relative are none.
        QCOMPARE(info.episodes[0].episodeNumber, 0);
        QVERIFY(info.episodes[0].still);
        for (int k = 1; k <= 3; ++k)
            QVERIFY2(!info.episodes[k].still, qPrintable(info.episodes[k].id));

        QCoro::waitFor(service.seriesInfo(u"700001"_s));
        QCOMPARE(requests(u"get_series_info"_s), 1);

        // Unknown: empty and not kept. Failing: the caller hears of it.
        QVERIFY(QCoro::waitFor(service.seriesInfo(u"999"_s)).episodes.isEmpty());
        QCoro::waitFor(service.seriesInfo(u"999"_s));
        QCOMPARE(requests(u"get_series_info"_s), 3);
        DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"action"_s, u"get_series_info"_s}, {u"fault"_s, u"status"_s}});
        // This id was not opened before, since info already kept would hide the fault.
        QVERIFY(failureOf(service.seriesInfo(u"700002"_s)));
    }

    // Series opened one after another for hours: the service keeps the latest ones only.
    void seriesInfoStaysBounded()
    {
        QTemporaryDir dir;
        TitleDetailsService service(m_client.get(), u"demo"_s, nullptr, dir.path());
        // Twice the limit, so the first half must have made way for the second, and 700001, the
        // oldest, is gone.
        const int opened = int(2 * TitleDetailsService::maxSeries);
        for (int i = 0; i < opened; ++i)
            QCoro::waitFor(service.seriesInfo(QString::number(700001 + i)));
        QCOMPARE(service.knownSeriesCount(), TitleDetailsService::maxSeries);
        QVERIFY(!service.knownSeriesInfo(u"700001"_s));
        QCoro::waitFor(service.seriesInfo(u"700001"_s));
        // The loop asked once for each id; the extra request proves that 700001 had to be fetched
        // again.
        QCOMPARE(requests(u"get_series_info"_s), opened + 1);
        QVERIFY(service.knownSeriesInfo(u"700001"_s));
    }

    void similarTitlesResolveToTheCatalog()
    {
        DemoCatalog::Options options;
        options.sizes = {0, 2000, 0};
        const DemoCatalog::Generator generator(options);
        QList<CatalogItem> items;
        for (int i = 0; i < 2000; ++i) {
            const DemoCatalog::ItemInfo item = generator.item(DemoCatalog::Kind::Movie, i);
            items.append(CatalogItem(CatalogKind::filmes, QString::number(item.id), item.name.trimmed(),
                                     QString::fromUtf8(item.posterUrl), std::nullopt, QString::fromLatin1(item.categoryId)));
        }
        const Catalog catalog = Catalog::fromItems(CatalogKind::filmes, 0, {}, items);
        const DemoCatalog::ItemInfo movie = generator.item(DemoCatalog::Kind::Movie, 5);

        MetadataService service(m_server.backendUrl());
        const QString title = stripYearSuffix(movie.name.trimmed());
        // Both calls are started before either is awaited, so the second has to share the first
        // one's request: the count below must be 1.
        auto first = service.similarTitles(movie.title, QString::number(movie.year));
        auto second = service.similarTitles(movie.title, QString::number(movie.year));
        const QList<TitleLine> lines = QCoro::waitFor(first);
        QCOMPARE(QCoro::waitFor(second), lines);
        QCOMPARE(DemoControl::requestCount(m_server.providerUrl(), u"/api/tmdb/similares"_s), 1);
        QVERIFY(lines.size() >= 2);

        const QList<ResolvedTitle> resolved = resolveTitleLines(lines, catalog);
        QVERIFY(!resolved.isEmpty());
        // The title the catalog does not carry resolves to nothing; a repeated line may only take
        // another item of the same match key.
        QVERIFY(resolved.size() < lines.size());
        // The first line's item, found by its title or by its alternative (original) title, which is
        // the name some catalog entries carry.
        const QString firstKey = matchKey(resolved.first().item.name());
        QVERIFY2(firstKey == matchKey(lines.first().section(u'|', 0, 0))
                     || firstKey == matchKey(lines.first().section(u'|', 2, 2)),
                 qPrintable(firstKey + u" / "_s + lines.first()));
        // Two lines may share a match key, but one catalog item may not be given to both.
        QSet<QString> ids;
        for (const ResolvedTitle &r : resolved) {
            QVERIFY(!ids.contains(r.item.id()));
            ids.insert(r.item.id());
            for (const int genre : r.genreIds)
                QVERIFY(GenreNames::contains(genre));
        }

        const auto logo = QCoro::waitFor(service.titleLogo(title, QString::number(movie.year), false));
        QVERIFY(logo);
        QCoro::waitFor(service.titleLogo(title, QString::number(movie.year), false));
        // Checked before the loop, which looks up further titles and would raise the count.
        QCOMPARE(DemoControl::requestCount(m_server.providerUrl(), u"/api/tmdb/meta"_s), 1);

        // The logo is the backend's own address when it is absolute, and "" when the backend gives a
        // relative one or none; titles are tried until both kinds have come (three in ten are "").
        int absolute = 0;
        int none = 0;
        // Ends as soon as both kinds were seen and gives up after 60 titles, numbers 40 to 99; the
        // checks after the loop fail if one kind is still missing.
        for (int i = 0; i < 60 && (absolute == 0 || none == 0); ++i) {
            const DemoCatalog::ItemInfo other = generator.item(DemoCatalog::Kind::Movie, 40 + i);
            const QString name = stripYearSuffix(other.name.trimmed());
            const QString year = QString::number(other.year);
            QUrlQuery query;
            // QUrlQuery expects values that are already encoded; a & or + in a title would
            // otherwise alter the query.
            query.addQueryItem(u"name"_s, QString::fromLatin1(QUrl::toPercentEncoding(name)));
            query.addQueryItem(u"year"_s, year);
            query.addQueryItem(u"series"_s, u"0"_s);
            // Asks the backend directly for the raw logo value, so the expected result does not
            // come from the service under test.
            const QString given = QJsonDocument::fromJson(DemoControl::call(
                m_server.backendUrl() + u"/tmdb/meta?"_s + query.toString(QUrl::FullyEncoded), "GET"))
                                      .object().value(u"logo"_s).toString();
            const QString expected = given.startsWith(u"http://") ? given : QString();
            // The expected optional holds a string even when there is no logo, so std::nullopt
            // would fail here.
            QCOMPARE(QCoro::waitFor(service.titleLogo(name, year, false)), std::optional<QString>(expected));
            ++(expected.isEmpty() ? none : absolute);
        }
        QVERIFY(absolute > 0);
        QVERIFY(none > 0);
    }
};

QTEST_GUILESS_MAIN(TestTextDemo)
#include "tst_text_demo.moc"
