#include "LoopbackHttpServer.h"

#include "catalog/PlayerApiClient.h"
#include "guide/GuideCache.h"

#include <QCoroTask>
#include <QtTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2024, 3, 10), QTime(hour, minute));
}

GuideEntry entry(const QString &title, const QDateTime &start, const QDateTime &stop)
{
    return GuideEntry{title, start, stop};
}

} // namespace

class TestGuide : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titles_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::addRow("Base64 UTF-8") << QString::fromLatin1(u"Jornal da Manhã"_s.toUtf8().toBase64()) << u"Jornal da Manhã"_s;
        QTest::addRow("Base64 with spaces inside the text") << QString::fromLatin1(QByteArray("  Futebol  ").toBase64())
                                                             << u"Futebol"_s;
        QTest::addRow("plain words") << u" Sessão da Tarde "_s << u"Sessão da Tarde"_s;
        QTest::addRow("length not a multiple of 4") << u"Novela"_s << u"Novela"_s;
        QTest::addRow("URL-safe alphabet is not standard") << u"ab-_"_s << u"ab-_"_s;
        QTest::addRow("padding in the middle") << u"YQ==YQ=="_s << u"YQ==YQ=="_s;
        // Plain words that happen to be valid Base64: their bytes are not clean text, so they stay.
        QTest::addRow("News (bytes not UTF-8)") << u"News"_s << u"News"_s;
        QTest::addRow("Show (control character)") << u"Show"_s << u"Show"_s;
        QTest::addRow("Jogo (bytes not UTF-8)") << u"Jogo"_s << u"Jogo"_s;
        QTest::addRow("Base64 of malformed UTF-8") << QString::fromLatin1(QByteArray("\xff\x41\x42").toBase64())
                                                   << u"/0FC"_s;
        // Whitespace control characters are text: kept inside, trimmed at the ends.
        QTest::addRow("Base64 of a tab") << QString::fromLatin1(QByteArray("Jogo\tao vivo").toBase64())
                                         << u"Jogo\tao vivo"_s;
        QTest::addRow("Base64 ending in a newline") << QString::fromLatin1(QByteArray("Jornal Nacional\n").toBase64())
                                                    << u"Jornal Nacional"_s;
        QTest::addRow("Base64 ending in CR LF") << QString::fromLatin1(QByteArray("\tNovela\r\n").toBase64())
                                                << u"Novela"_s;
        QTest::addRow("Base64 of whitespace alone") << u"CQ=="_s << u"CQ=="_s;
        QTest::addRow("Base64 of another control character") << QString::fromLatin1(QByteArray("Jogo\x1b").toBase64())
                                                             << QString::fromLatin1(QByteArray("Jogo\x1b").toBase64());
        QTest::addRow("Base64 ASCII") << u"Tm90aWNpYXM="_s << u"Noticias"_s;
        QTest::addRow("Base64 emoji") << QString::fromLatin1(u"⚽ Futebol Ao Vivo"_s.toUtf8().toBase64())
                                      << u"⚽ Futebol Ao Vivo"_s;
        QTest::addRow("empty") << QString() << QString();
    }
    void titles()
    {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QCOMPARE(decodeGuideTitle(sent), shown);
    }

    void parsesListings()
    {
        const json answer = json::parse(
            "{\"epg_listings\":["
            "{\"title\":\"Tm90w61jaWFz\",\"start_timestamp\":\"1700000000\",\"stop_timestamp\":1700003600},"
            "{\"title\":\"Sem inicio\",\"stop_timestamp\":\"1700007200\"},"
            "{\"title\":\"Inicio ruim\",\"start_timestamp\":\"abc\"},"
            "\"not an object\","
            "{\"start_timestamp\":1700003600},"
            "{\"title\":\"Sem fim\",\"start_timestamp\":1700007200}"
            "]}");
        const QList<GuideEntry> entries = parseShortGuide(answer);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].title, u"Notícias"_s);
        QCOMPARE(entries[0].start, QDateTime::fromSecsSinceEpoch(1700000000));
        QCOMPARE(entries[0].stop, QDateTime::fromSecsSinceEpoch(1700003600));
        QCOMPARE(entries[1].title, QString());
        QCOMPARE(entries[2].stop, QDateTime::fromSecsSinceEpoch(0)); // never current
        QVERIFY(!currentGuideEntry({entries[2]}, QDateTime::fromSecsSinceEpoch(1700007300)));

        QVERIFY(parseShortGuide(json::parse("{\"epg_listings\":{}}")).isEmpty());
        QVERIFY(parseShortGuide(json::parse("[]")).isEmpty());
    }

    void currentNextAndProgress()
    {
        const QList<GuideEntry> entries = {
            entry(u"Antes"_s, at(19, 0), at(20, 0)),
            entry(u"Agora"_s, at(20, 0), at(21, 0)),
            entry(u"Depois"_s, at(21, 0), at(22, 0)),
            entry(u"Mais tarde"_s, at(22, 0), at(23, 0)),
        };
        const QDateTime now = at(20, 15);
        QCOMPARE(currentGuideEntry(entries, now)->title, u"Agora"_s);
        QCOMPARE(nextGuideEntries(entries, now).size(), 2);
        QCOMPARE(nextGuideEntries(entries, now).first().title, u"Depois"_s);
        QCOMPARE(guideProgress(entries[1], now), 0.25);
        QCOMPARE(guideTime(entries[1].start), u"20:00"_s);
        QCOMPARE(guideTime(entries[1].stop), u"21:00"_s);
        QCOMPARE(guideTime(at(7, 5)), u"07:05"_s);

        // A boundary belongs to the first programme that contains it.
        QCOMPARE(currentGuideEntry(entries, at(20, 0))->title, u"Antes"_s);
        // Only future programmes: no current one.
        QVERIFY(!currentGuideEntry(entries, at(18, 0)));
        QCOMPARE(nextGuideEntries(entries, at(18, 0)).size(), 4);

        QCOMPARE(guideProgress(entries[1], at(22, 0)), 1.0);
        QCOMPARE(guideProgress(entries[1], at(19, 0)), 0.0);
        QCOMPARE(guideProgress(entry(u"x"_s, at(20, 0), at(20, 0)), at(20, 0)), 0.0);
    }

    void cacheFreshness()
    {
        GuideCache cache;
        const ServerCredentials account = demoAccount(u"ana"_s);
        qint64 clock = 1'000'000;
        cache.setClockForTests([&clock] { return clock; });
        QVERIFY(!cache.fresh(account, u"1"_s));
        cache.store(account, u"1"_s, {entry(u"a"_s, at(1, 0), at(2, 0))});
        clock += 299'999;
        QCOMPARE(cache.fresh(account, u"1"_s)->size(), 1);
        QVERIFY(!cache.fresh(demoAccount(u"bia"_s), u"1"_s)); // another account's channel 1
        clock += 1;
        QVERIFY(!cache.fresh(account, u"1"_s));
        cache.store(account, u"2"_s, {});
        QVERIFY(cache.fresh(account, u"2"_s)); // an empty answer is cached too
        QVERIFY(cache.fresh(account, u"2"_s)->isEmpty());
    }

    // Zapping through a large channel list for hours fills the cache one channel at a time.
    void cacheStaysBounded()
    {
        GuideCache cache;
        const ServerCredentials account = demoAccount(u"ana"_s);
        QList<GuideEntry> long_;
        for (int i = 0; i < 12; ++i)
            long_.append(entry(u"Programa %1"_s.arg(i), at(i, 0), at(i + 1, 0)));
        cache.store(account, u"0"_s, long_);
        QCOMPARE(*cache.fresh(account, u"0"_s), long_.mid(0, GuideCache::maxEntriesPerChannel));

        for (int id = 1; id <= 2 * GuideCache::maxChannels; ++id)
            cache.store(account, QString::number(id), long_);
        QCOMPARE(cache.size(), GuideCache::maxChannels);
        QVERIFY(!cache.fresh(account, u"0"_s));
        QVERIFY(cache.fresh(account, QString::number(2 * GuideCache::maxChannels)));
        QVERIFY(cache.bytes() <= GuideCache::maxBytes);

        // Titles of a megabyte: fewer channels, never more bytes.
        const QList<GuideEntry> huge{entry(QString(512 * 1024, u'x'), at(1, 0), at(2, 0))};
        for (int id = 0; id < 8; ++id)
            cache.store(account, u"h"_s + QString::number(id), huge);
        QVERIFY(cache.bytes() <= GuideCache::maxBytes);
        QVERIFY(cache.fresh(account, u"h7"_s));
    }

    // A provider may send more programmes than the four asked for.
    void fetchKeepsFourProgrammes()
    {
        json listings = json::array();
        for (int i = 0; i < 20; ++i) {
            listings.push_back({{"title", "Programa " + std::to_string(i)},
                                {"start_timestamp", std::to_string(1700000000 + i * 3600)},
                                {"stop_timestamp", std::to_string(1700003600 + i * 3600)}});
        }
        const QByteArray body = QByteArray::fromStdString(json{{"epg_listings", listings}}.dump());
        LoopbackHttpServer server([&body](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response::json(body);
        });
        nlohmann::ordered_json object = {{"username", "ana"}, {"password", "x"}, {"server_url", server.url().toStdString()}};
        PlayerApiClient client{ServerCredentials(object)};
        GuideCache cache;
        QList<GuideEntry> fetched = QCoro::waitFor(fetchShortGuide(&client, u"5"_s, cache));
        QCOMPARE(fetched.size(), GuideCache::maxEntriesPerChannel);
        QCOMPARE(fetched.constLast().title, u"Programa 3"_s);
        QCOMPARE(cache.fresh(client.credentials(), u"5"_s)->size(), GuideCache::maxEntriesPerChannel);
    }

private:
    static ServerCredentials demoAccount(const QString &user)
    {
        nlohmann::ordered_json object = {{"username", user.toStdString()}, {"server_url", "http://h"}};
        return ServerCredentials(object);
    }
};

QTEST_GUILESS_MAIN(TestGuide)
#include "tst_guide.moc"
