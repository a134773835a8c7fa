/*
 * Feeds hand-written JSON to the parsers for durations, title details and series episodes and
 * compares the results with fixed expectations. The answers are deliberately uneven: numbers given
 * as text, null or the word null, wrong shapes and fields under other names. The parsers are
 * expected to drop what they cannot read and go on, so a bad member costs its own value and not
 * the whole answer. The compact record form is checked by writing it and reading it back.
 */
#include "text/TitleDetails.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

json parsed(const char *text)
{
    return json::parse(text);
}

// Makes a missing value visible in a failed comparison and keeps it distinct from an empty string;
// the rows with blank texts expect the missing value.
QString orNone(const std::optional<QString> &value)
{
    return value.value_or(u"<none>"_s);
}

} // namespace

class TestTitleDetails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void durations_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("duration");
        QTest::addRow("h:mm:ss") << QByteArray("{\"duration\":\"01:30:00\"}") << u"1h 30m"_s;
        QTest::addRow("under an hour") << QByteArray("{\"duration\":\"00:45:10\"}") << u"45m"_s;
        // A lone number counts as minutes, so 95 gives 1 hour and 35 minutes, while text with a
        // colon starts with the hours.
        QTest::addRow("bare minutes") << QByteArray("{\"duration\":\"95\"}") << u"1h 35m"_s;
        QTest::addRow("minutes as number") << QByteArray("{\"duration\":95}") << u"1h 35m"_s;
        QTest::addRow("h:mm") << QByteArray("{\"duration\":\" 2:05 \"}") << u"2h 5m"_s;
        QTest::addRow("zero") << QByteArray("{\"duration\":\"0:00\"}") << u"<none>"_s;
        QTest::addRow("seconds") << QByteArray("{\"duration_secs\":5400}") << u"1h 30m"_s;
        QTest::addRow("seconds as text") << QByteArray("{\"duration_secs\":\"5400\"}") << u"1h 30m"_s;
        // Seconds are rounded to the nearest minute: 89 s is 1.48 and gives 1m, 90 s is 1.5 and
        // goes up to 2m, and 29 s is 0.48, which becomes zero and so no duration.
        QTest::addRow("89 s rounds up") << QByteArray("{\"duration_secs\":89}") << u"1m"_s;
        QTest::addRow("90 s rounds half away") << QByteArray("{\"duration_secs\":90}") << u"2m"_s;
        QTest::addRow("29 s rounds to none") << QByteArray("{\"duration_secs\":29}") << u"<none>"_s;
        // 1h30 is neither a plain number nor in colon form, so the 600 seconds decide: 600 / 60 =
        // 10.
        QTest::addRow("unreadable duration falls back") << QByteArray("{\"duration\":\"1h30\",\"duration_secs\":600}")
                                                        << u"10m"_s;
        QTest::addRow("bad seconds") << QByteArray("{\"duration_secs\":\"abc\"}") << u"<none>"_s;
        QTest::addRow("negative seconds") << QByteArray("{\"duration_secs\":-600}") << u"<none>"_s;
        // Twenty nines do not fit in 64 bits; the hours are expected to stop at 999999999. Zero
        // minutes are still written when there are hours.
        QTest::addRow("absurd hours do not overflow") << QByteArray("{\"duration\":\"99999999999999999999:00\"}")
                                                      << u"999999999h 0m"_s;
        QTest::addRow("nothing") << QByteArray("{}") << u"<none>"_s;
    }
    void durations()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, duration);
        QCOMPARE(orNone(parseDuration(json::parse(info.toStdString()))), duration);
    }

    void detailsFields_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QStringList>("fields"); // plot, year, genre, rating, backdrop, logo
        // The plot is trimmed, the year is the first four characters of the date, and the numeric
        // rating turns into text. /rel.jpg is passed over, as a backdrop must be an absolute
        // address.
        QTest::addRow("full") << QByteArray("{\"plot\":\" Um filme. \",\"releasedate\":\"2019-05-01\",\"genre\":\"Drama\","
                                            "\"rating\":7.5,\"backdrop_path\":[\"/rel.jpg\",\"https://i/b.jpg\"],\"logo\":\"https://i/l.png\"}")
                              << QStringList{u"Um filme."_s, u"2019"_s, u"Drama"_s, u"7.5"_s, u"https://i/b.jpg"_s, u"https://i/l.png"_s};
        // The logo x is taken as it stands: unlike the backdrop, it need not be an absolute
        // address.
        QTest::addRow("fallback members") << QByteArray("{\"plot\":null,\"description\":\"Desc\",\"releaseDate\":\"2019\",\"logo_path\":\"x\"}")
                                          << QStringList{u"Desc"_s, u"2019"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s, u"x"_s};
        // The backdrop is absolute here but given as plain text and not as a list, so it is not
        // taken.
        QTest::addRow("null texts and short year")
            << QByteArray("{\"plot\":\"null\",\"releasedate\":\"19\",\"rating\":\"  \",\"genre\":null,\"backdrop_path\":\"https://i/b.jpg\"}")
            << QStringList{u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s};
        // A null plot gives way to description, but an empty one does not and ends as no plot.
        QTest::addRow("empty plot does not fall back") << QByteArray("{\"plot\":\"\",\"description\":\"Desc\"}")
                                                       << QStringList{u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s};
        QTest::addRow("not an object") << QByteArray("[1,2]")
                                       << QStringList{u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s, u"<none>"_s};
    }
    void detailsFields()
    {
        QFETCH(QByteArray, info);
        QFETCH(QStringList, fields);
        const TitleDetails details = parseDetails(json::parse(info.toStdString()));
        const QStringList actual{orNone(details.plot),   orNone(details.year),     orNone(details.genre),
                                 orNone(details.rating), orNone(details.backdrop), orNone(details.logo)};
        QCOMPARE(actual, fields);
    }

    void recordRoundTrip()
    {
        TitleDetails details;
        details.plot = u"Enredo"_s;
        details.year = u"2020"_s;
        details.duration = u"1h 2m"_s;
        details.backdrop = u"https://i/b.jpg"_s;
        // Unset members are left out of the record. The dumped bytes are compared, so the order in
        // which toRecord() adds the keys matters; ordered_json keeps it.
        const json record = details.toRecord();
        QCOMPARE(QByteArray::fromStdString(record.dump()),
                 QByteArray("{\"s\":\"Enredo\",\"a\":\"2020\",\"d\":\"1h 2m\",\"r\":\"https://i/b.jpg\"}"));
        QCOMPARE(TitleDetails::fromRecord(record), details);
        QVERIFY(TitleDetails::fromRecord(json::array()).isEmpty());
    }

    // The object keys are season numbers as text but sort as numbers, so 10 comes after 2. The key
    // x is no number and becomes season 0, a missing episode number becomes 0, and entries that
    // are not objects, such as 5, are skipped.
    void seriesEpisodes()
    {
        const SeriesInfo info = parseSeriesInfo(parsed(
            "{\"info\":{\"plot\":\"Serie\"},\"episodes\":{"
            "\"10\":[{\"id\":901,\"episode_num\":\"1\",\"title\":\"Especial\"}],"
            "\"2\":[{\"id\":\"22\",\"episode_num\":2,\"title\":\" B \",\"container_extension\":\"mkv\","
            "\"info\":{\"movie_image\":\"https://i/s.jpg\",\"duration_secs\":2700}},"
            "{\"id\":\"20\",\"title\":\"Sem numero\",\"info\":[]},"
            "{\"id\":\"21\",\"episode_num\":\"1\",\"info\":{\"movie_image\":\"null\"}}, 5, \"x\"],"
            "\"x\":[{\"id\":\"0\",\"episode_num\":\"3\",\"info\":{\"movie_image\":\"/rel.jpg\"}}],"
            "\"3\":\"not a list\"}}"));
        QStringList order;
        for (const Episode &episode : info.episodes)
            order << u"%1:%2:%3"_s.arg(episode.season).arg(episode.episodeNumber).arg(episode.id);
        QCOMPARE(order, QStringList({u"0:3:0"_s, u"2:0:20"_s, u"2:1:21"_s, u"2:2:22"_s, u"10:1:901"_s}));
        // Index 3 is id 22 in the order just checked; its 2700 seconds make 45m.
        const Episode &b = info.episodes[3];
        QCOMPARE(b.title, u"B"_s);
        QCOMPARE(b.containerExtension, std::optional<QString>(u"mkv"_s));
        QCOMPARE(b.still, std::optional<QString>(u"https://i/s.jpg"_s));
        QCOMPARE(b.duration, std::optional<QString>(u"45m"_s));
        QVERIFY(!info.episodes[0].still); // relative path
        QVERIFY(!info.episodes[2].still); // "null"
        QCOMPARE(info.episodes[1].title, u"Sem numero"_s);
        QCOMPARE(info.details.plot, std::optional<QString>(u"Serie"_s));
    }

    // Some providers send the seasons as a list of lists; each episode's own season number is used
    // when present, else the list position.
    void seriesEpisodesAsSeasonLists()
    {
        // Episode c has no season of its own, so the place of its list, counted from one, gives 2.
        // The bare object d stands fourth but says season 3, and its own number wins; null is
        // skipped.
        const SeriesInfo info = parseSeriesInfo(parsed(
            "{\"episodes\":[[{\"id\":\"a\",\"episode_num\":2,\"season\":1},{\"id\":\"b\",\"episode_num\":1,\"season\":\"1\"}],"
            "[{\"id\":\"c\",\"episode_num\":1}], null, {\"id\":\"d\",\"episode_num\":4,\"season\":3}],\"info\":[]}"));
        QStringList order;
        for (const Episode &episode : info.episodes)
            order << u"%1:%2:%3"_s.arg(episode.season).arg(episode.episodeNumber).arg(episode.id);
        QCOMPARE(order, QStringList({u"1:1:b"_s, u"1:2:a"_s, u"2:1:c"_s, u"3:4:d"_s}));
        QVERIFY(info.details.isEmpty());
    }

    // The texts are valid JSON of the wrong shape, because json::parse throws on broken syntax
    // before parseSeriesInfo() is reached.
    void oddAnswersGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addRow("list") << QByteArray("[]");
        QTest::addRow("null episodes") << QByteArray("{\"episodes\":null,\"info\":null}");
        QTest::addRow("number") << QByteArray("42");
        QTest::addRow("episodes text") << QByteArray("{\"episodes\":\"x\",\"info\":\"y\"}");
    }
    void oddAnswersGiveNothing()
    {
        QFETCH(QByteArray, answer);
        const SeriesInfo info = parseSeriesInfo(json::parse(answer.toStdString()));
        QVERIFY(info.episodes.isEmpty());
        QVERIFY(info.details.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTitleDetails)
#include "tst_title_details.moc"
