/*
 * Checks the addresses built from an account and a catalog entry, and the texts derived around
 * them. Live, movie and episode addresses share the shape server, kind, user, password, id and
 * extension, with user and password percent-encoded. The same shape is what redactSecrets masks in
 * messages and what addressForAccount rebuilds for the account in use. The helper credentials
 * supplies the account, and most tests are tables of input and expected text.
 */
#include "base/SecretRedaction.h"
#include "playback/PlaybackRecovery.h"
#include "playback/PlayerTrack.h"
#include "playback/StreamAddress.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

ServerCredentials credentials(const QString &user, const QString &password)
{
    nlohmann::ordered_json object = {
        {"username", user.toStdString()},
        {"password", password.toStdString()},
        {"server_url", "http://tv.example.test"},
        {"server_port", "8080"},
    };
    return ServerCredentials(object);
}

} // namespace

class TestStreamAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogEntries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("extension"); // "-" for none
        QTest::addColumn<QString>("expected");
        const QString base = u"http://tv.example.test:8080"_s;
        QTest::addRow("live is ts") << int(CatalogKind::canais) << u"77"_s << u"-"_s
                                    << base + u"/live/ana/segredo/77.ts"_s;
        QTest::addRow("movie keeps its extension") << int(CatalogKind::filmes) << u"12"_s << u"mkv"_s
                                                   << base + u"/movie/ana/segredo/12.mkv"_s;
        // Without an extension a movie falls back to mp4, as episodes do below.
        QTest::addRow("movie without extension") << int(CatalogKind::filmes) << u"12"_s << u"-"_s
                                                 << base + u"/movie/ana/segredo/12.mp4"_s;
        // A series is not itself playable, so its address is empty; its episodes get theirs from
        // episodeUrl.
        QTest::addRow("series entry has none") << int(CatalogKind::series) << u"5"_s << u"-"_s << QString();
    }
    void catalogEntries()
    {
        QFETCH(int, kind);
        QFETCH(QString, id);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        // The "-" of the table becomes nullopt, since a QString column cannot tell a missing
        // extension from an empty one by itself.
        const CatalogItem item(CatalogKind(kind), id, u"Nome"_s, std::nullopt,
                               extension == u"-" ? std::nullopt : std::optional<QString>(extension));
        QCOMPARE(streamUrl(item, credentials(u"ana"_s, u"segredo"_s)), expected);
    }

    void episodes()
    {
        const auto account = credentials(u"ana"_s, u"segredo"_s);
        QCOMPARE(episodeUrl(u"901"_s, u"mkv"_s, account), u"http://tv.example.test:8080/series/ana/segredo/901.mkv"_s);
        QCOMPARE(episodeUrl(u"902"_s, std::nullopt, account), u"http://tv.example.test:8080/series/ana/segredo/902.mp4"_s);
    }

    void credentialsArePercentEncoded_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("path");
        // newRow is needed here: addRow reads its first argument as a printf format and would take
        // the %20 in the name for a conversion.
        QTest::newRow("space is %20") << u"ana maria"_s << u"a b"_s << u"/live/ana%20maria/a%20b/1.ts"_s;
        // Left as they are, a slash in the user name would add a path segment, a question mark
        // would start the query and a # would cut off the rest as a fragment.
        QTest::addRow("reserved characters") << u"a/b?c"_s << u"p@ss#&=+"_s << u"/live/a%2Fb%3Fc/p%40ss%23%26%3D%2B/1.ts"_s;
        // QUrl::toPercentEncoding by default encodes ! * ' ( ) as well, so these must be exempted
        // for this row to hold.
        QTest::addRow("unreserved stay") << u"A-z_0.9!~*'()"_s << u"x"_s << u"/live/A-z_0.9!~*'()/x/1.ts"_s;
        // Each byte of the UTF-8 form is encoded on its own: ã is the two bytes C3 A3.
        QTest::addRow("utf-8 bytes") << u"joão"_s << u"ç"_s << u"/live/jo%C3%A3o/%C3%A7/1.ts"_s;
    }
    void credentialsArePercentEncoded()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, path);
        QCOMPARE(liveUrl(u"1"_s, credentials(user, password)), u"http://tv.example.test:8080"_s + path);
    }

    void m3u8Variants()
    {
        QCOMPARE(m3u8Variant(u"http://h/live/u/p/7.ts"_s), u"http://h/live/u/p/7.m3u8"_s);
        // An empty result means there is no variant to try: the address is already m3u8, or it is
        // not a live one.
        QCOMPARE(m3u8Variant(u"http://h/live/u/p/7.m3u8"_s), QString());
        QCOMPARE(m3u8Variant(u"http://h/movie/u/p/7.mp4"_s), QString());
    }

    void redaction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("expected");
        // Only the user and password segments are masked. Host, port, id and the full stop ending
        // the sentence stay, so the message remains useful.
        QTest::addRow("xtream path") << u"Failed to open http://h:8080/live/ana/s3cr3t/77.ts."_s << QStringList()
                                     << u"Failed to open http://h:8080/live/***/***/77.ts."_s;
        QTest::addRow("movie path") << u"http://h/movie/a%20b/p%40q/9.mkv"_s << QStringList()
                                    << u"http://h/movie/***/***/9.mkv"_s;
        // In the user info, name and password together become a single mask.
        QTest::addRow("user info") << u"tcp: http://ana:s3cr3t@h/x failed"_s << QStringList()
                                   << u"tcp: http://***@h/x failed"_s;
        QTest::addRow("query") << u"GET /player_api.php?username=ana&password=s3cr3t&action=x"_s << QStringList()
                               << u"GET /player_api.php?username=***&password=***&action=x"_s;
        QTest::addRow("no address") << u"tcp: Connection refused"_s << QStringList() << u"tcp: Connection refused"_s;
        // Outside any address pattern only the secrets the caller names are found.
        QTest::addRow("given secrets") << u"hls: segment /hls/maria silva/s3nha&é.ts gone"_s
                                       << QStringList{u"maria silva"_s, u"s3nha&é"_s}
                                       << u"hls: segment /hls/***/***.ts gone"_s;
        // Secrets are named in plain form but are found percent-encoded too: & as %26 and é as
        // %C3%A9.
        QTest::addRow("encoded secret") << u"open /x/maria%20silva/s3nha%26%C3%A9"_s
                                        << QStringList{u"maria silva"_s, u"s3nha&é"_s} << u"open /x/***/***"_s;
        // A two-letter secret is left alone, since masking it would also strike ordinary words
        // that contain it.
        QTest::addRow("short secrets kept") << u"ab cd"_s << QStringList{u"ab"_s} << u"ab cd"_s;
    }
    void redaction()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, secrets);
        QFETCH(QString, expected);
        QCOMPARE(redactSecrets(input, secrets), expected);
    }

    // A stored address, with the credentials of any account or (as now stored) without them, plays
    // with the account in use.
    void storedAddressesFollowTheAccount_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString base = u"http://tv.example.test:8080/"_s;
        QTest::addRow("movie stored without credentials") << u"http://old.example/movie/100001.mkv"_s
                                                          << base + u"movie/maria%20silva/s3nha%26%C3%A9/100001.mkv"_s;
        // Scheme, host and port come from the account, so https turns into http here; only kind,
        // id and extension survive from the stored address.
        QTest::addRow("episode stored without credentials") << u"https://old.example/series/900000001.mp4"_s
                                                            << base + u"series/maria%20silva/s3nha%26%C3%A9/900000001.mp4"_s;
        // The old user and password are replaced, not kept beside the new ones.
        QTest::addRow("older entry with another account") << u"http://old.example/movie/ana/velha/100001.mp4"_s
                                                          << base + u"movie/maria%20silva/s3nha%26%C3%A9/100001.mp4"_s;
        // With no id there is nothing to rebuild, so the address comes back untouched.
        QTest::addRow("kind without id unchanged") << u"http://old.example/movie/"_s << u"http://old.example/movie/"_s;
        QTest::addRow("other path unchanged") << u"http://old.example/hls/1.ts"_s << u"http://old.example/hls/1.ts"_s;
    }
    void storedAddressesFollowTheAccount()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(addressForAccount(stored, credentials(u"maria silva"_s, u"s3nha&é"_s)), expected);
    }

    void trackLabels_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addRow("both") << u"Português"_s << u"por"_s << u"Português · por"_s;
        // A language of blanks counts as absent, so no separator is left hanging after the title.
        QTest::addRow("title only") << u"Comentários"_s << u"  "_s << u"Comentários"_s;
        QTest::addRow("language only") << QString() << u"eng"_s << u"eng"_s;
        // With neither text the label falls back to the track's id, the 3 passed to PlayerTrack
        // below.
        QTest::addRow("neither") << u" "_s << QString() << u"Faixa 3"_s;
    }
    void trackLabels()
    {
        QFETCH(QString, title);
        QFETCH(QString, language);
        QFETCH(QString, label);
        QCOMPARE(trackLabel(PlayerTrack(u"3"_s, title, language)), label);
    }
};

QTEST_GUILESS_MAIN(TestStreamAddress)
#include "tst_stream_address.moc"
