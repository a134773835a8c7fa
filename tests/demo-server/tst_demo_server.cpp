// Talks HTTP to a running pelmox-demo-server and checks the shapes the program relies on: sign-in
// answers, live redirects, guide titles, stream authorisation, faults and decodable media.

#include "DemoCatalog.h"
#include "DemoServerProcess.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// What one request left behind. The status stays 0 when the connection ended before any response
// header, which the "dropped" fault row relies on.
struct Answer
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray location;
    QByteArray contentType;
    // Gives the body as an object or, failing that, an array. A body that does not parse becomes
    // an empty array, so lookups on it yield empty values and the caller's comparison fails
    // instead of the program. Tests that must tell broken JSON from empty JSON parse the body
    // themselves.
    QJsonValue json() const
    {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
};

} // namespace

// One server process and one network manager serve the whole run, so fault rules and the request
// log on the server carry over from test to test. Qt Test runs the slots in the order they are
// declared here; a test that installs a fault rule should use it up before it ends.
class TestDemoServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void login_data();
    void login();
    void directServersAndRegistration();
    void accountStatus_data();
    void accountStatus();
    void liveRedirect_data();
    void liveRedirect();
    void streamAuthorisation_data();
    void streamAuthorisation();
    void guideTitlesAreBase64();
    void catalogIsTheLibraryOutput();
    void faults_data();
    void faults();
    void faultRuleRunsOut();
    void cutStreamsDieMidBody();
    void mediaDecodes_data();
    void mediaDecodes();

private:
    // With follow off, a redirect is returned as the answer itself. A maxBytes above 0 ends the
    // read of an endless body early; -1 waits for its end.
    Answer get(const QString &url, QList<QPair<QByteArray, QByteArray>> headers = {}, bool follow = false,
               qint64 maxBytes = -1);
    Answer post(const QString &url, const QByteArray &body);
    Answer finish(QNetworkReply *reply, qint64 maxBytes);
    QString api(const QString &user, const QString &password, const QString &action = {}) const;

    // The sizes and the seed are repeated in catalogIsTheLibraryOutput(), and fixed ids in other
    // tests, such as channel 1121 being unknown, depend on them. Change them together.
    DemoServerProcess m_server{{u"--channels"_s, u"120"_s, u"--movies"_s, u"500"_s, u"--series"_s, u"60"_s, u"--seed"_s, u"7"_s}};
    QNetworkAccessManager m_net;
    // Scheme, host and port with no slash at the end, since paths are appended directly. Empty
    // until initTestCase() has run.
    QString m_base;
};

void TestDemoServer::initTestCase()
{
    // A failure here fails initTestCase(), and Qt Test then runs none of the tests, so they need
    // no check of their own that the server is up.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_base = m_server.providerUrl();
}

// Turns an asynchronous reply into a plain return value by running a local event loop until the
// reply finishes, enough bytes have come or 20 seconds have passed. It takes over the reply and
// schedules its deletion, so callers must not keep the pointer.
Answer TestDemoServer::finish(QNetworkReply *reply, qint64 maxBytes)
{
    Answer a;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (maxBytes > 0) {
        // Endless bodies (live streams): stop after enough bytes.
        connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            // readAll() empties the reply's buffer, so the read after the loop adds only what is
            // left. Data comes in blocks, and the body can therefore end up longer than maxBytes.
            a.body += reply->readAll();
            if (a.body.size() >= maxBytes)
                loop.quit();
        });
    }
    // The limit covers the whole transfer, not the pause between blocks, so a large or slow body
    // must fit into it.
    timeout.start(20000);
    // A reply that is already finished will not emit the signal again, and the loop would then sit
    // until the timeout.
    if (!reply->isFinished())
        loop.exec();
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Read before abort() below: stopping an endless stream on purpose would otherwise be reported
    // as a cancelled operation.
    a.error = reply->error();
    a.body += reply->readAll();
    a.location = reply->rawHeader("Location");
    a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // Still running means that the byte limit or the timeout ended the loop; abort() closes the
    // connection so the server stops sending.
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    return a;
}

Answer TestDemoServer::get(const QString &url, QList<QPair<QByteArray, QByteArray>> headers, bool follow, qint64 maxBytes)
{
    QNetworkRequest request{QUrl(url)};
    // Qt 6 follows redirects unless told otherwise. The manual policy is what lets liveRedirect()
    // see the 302 and its Location header.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         follow ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return finish(m_net.get(request), maxBytes);
}

Answer TestDemoServer::post(const QString &url, const QByteArray &body)
{
    QNetworkRequest request{QUrl(url)};
    // The type is sent even when the body is not JSON, so the "not JSON" login row tests the
    // parsing of the body and not the header.
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    return finish(m_net.post(request, body), -1);
}

// Builds a player API address; without an action it asks for the account's status.
QString TestDemoServer::api(const QString &user, const QString &password, const QString &action) const
{
    // Encoding keeps a password such as "s3nha&é" in one piece: it travels as "s3nha%26%C3%A9",
    // while a bare & would end the parameter after "s3nha".
    QString url = m_base + u"/player_api.php?username="_s + QString::fromUtf8(QUrl::toPercentEncoding(user))
        + u"&password="_s + QString::fromUtf8(QUrl::toPercentEncoding(password));
    // The action is added as it stands, because callers pass further parameters along with it, as
    // in "get_short_epg&stream_id=1002&limit=4".
    if (!action.isEmpty())
        url += u"&action="_s + action;
    return url;
}

// Three outcomes are told apart: 200 carries credentials, 404 sets try_direct so that the direct
// servers are worth asking, and 401 ends the attempt. The message is optional in the last two.
void TestDemoServer::login_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("credentials");
    QTest::addColumn<bool>("tryDirect");
    QTest::addColumn<QString>("message");

    // fromUtf8 matters for the row with "é", whose bytes in the literal are UTF-8.
    auto body = [](const char *user, const char *password) {
        return QJsonDocument(QJsonObject{{u"username"_s, QString::fromUtf8(user)},
                                         {u"password"_s, QString::fromUtf8(password)},
                                         {u"mac"_s, u"AA:BB:CC:DD:EE:FF"_s}})
            .toJson(QJsonDocument::Compact);
    };
    QTest::addRow("active") << body("demo", "demo") << 200 << true << false << QString();
    QTest::addRow("trial") << body("teste", "teste") << 200 << true << false << QString();
    QTest::addRow("odd characters") << body("maria silva", "s3nha&é") << 200 << true << false << QString();
    QTest::addRow("expired: try direct with a message") << body("vencido", "vencido") << 404 << false << true
                                                        << u"Assinatura não localizada no painel."_s;
    QTest::addRow("direct only") << body("direto", "direto") << 404 << false << true << QString();
    QTest::addRow("nothing accepts it") << body("ninguem", "ninguem") << 401 << false << false
                                        << u"Usuário não encontrado. Fale com seu revendedor."_s;
    // A known user with a wrong password gets the same 401 as an unknown one, but no message.
    QTest::addRow("wrong password: no message") << body("demo", "errada") << 401 << false << false << QString();
    QTest::addRow("not JSON") << QByteArray("username=demo") << 400 << false << false << u"Requisição inválida."_s;
}

void TestDemoServer::login()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, credentials);
    QFETCH(bool, tryDirect);
    QFETCH(QString, message);

    const Answer a = post(m_base + u"/api/auth/player/login"_s, body);
    QCOMPARE(a.status, status);
    // Missing members read as false or as empty text, so the next checks also prove that a refusal
    // carries no credentials and that a success does not set try_direct.
    const QJsonObject o = a.json().toObject();
    QCOMPARE(o.value(u"credentials"_s).isObject(), credentials);
    QCOMPARE(o.value(u"try_direct"_s).toBool(), tryDirect);
    QCOMPARE(o.value(u"message"_s).toString(), message);
    if (!credentials)
        return;

    // The credentials lead to this server, and the player API accepts what they carry.
    const QJsonObject c = o.value(u"credentials"_s).toObject();
    QString url = c.value(u"server_url"_s).toVariant().toString().trimmed();
    while (url.endsWith(u'/'))
        url.chop(1);
    if (!url.startsWith(u"http"))
        url.prepend(u"http://"_s);
    // Going through a variant accepts the port both as a number and as text.
    const QString port = c.value(u"server_port"_s).toVariant().toString();
    if (!port.isEmpty())
        url += u':' + port;
    QCOMPARE(url, m_base);
    const Answer status2 = get(api(c.value(u"username"_s).toString(), c.value(u"password"_s).toString()));
    // auth may be 1 or "1" depending on the account, hence the comparison as text.
    QCOMPARE(status2.json().toObject().value(u"user_info"_s).toObject().value(u"auth"_s).toVariant().toString(), u"1"_s);

    if (c.value(u"username"_s).toString() == u"demo") {
        // Two reserve addresses reach the same server by other names.
        const QJsonArray dns = c.value(u"dns_list"_s).toArray();
        // The entries differ in shape on purpose of the check: the first names its address in url,
        // the second in server_url with a separate numeric port.
        QCOMPARE(dns.size(), 3);
        QCOMPARE(dns[0].toObject().value(u"url"_s).toString(), u"http://localhost"_s);
        QCOMPARE(dns[1].toObject().value(u"server_url"_s).toString(), u"127.0.0.2"_s);
        QCOMPARE(dns[1].toObject().value(u"server_port"_s).toInt(), int(m_server.port()));
        const Answer reserve = get(u"http://127.0.0.2:"_s + QString::number(m_server.port()) + u"/player_api.php?username=demo&password=demo"_s);
        QCOMPARE(reserve.status, 200);
    }
}

// Follows the path of an account that login() answers with try_direct: list the direct servers,
// skip one that does not work, ask the next for the account and register what it said.
void TestDemoServer::directServersAndRegistration()
{
    const Answer list = get(m_base + u"/api/servers/direct/list"_s);
    QCOMPARE(list.status, 200);
    const QJsonArray servers = list.json().toArray();
    QCOMPARE(servers.size(), 3);
    // The first entry has an empty address, so code that walks this list has to cope with one.
    QCOMPARE(servers[0].toObject().value(u"server_url"_s).toString(), QString());

    // The second server accepts connections and drops them.
    const QJsonObject dead = servers[1].toObject();
    // This entry has the scheme in its address and its port as text. The third has a bare host and
    // a numeric port, so the two addresses are put together differently.
    const Answer refused = get(dead.value(u"server_url"_s).toString() + u':' + dead.value(u"server_port"_s).toString()
                               + u"/player_api.php?username=direto&password=direto"_s);
    // Any network error will do; which one Qt reports for the dropped connection is left open.
    QVERIFY(refused.error != QNetworkReply::NoError);

    const QJsonObject demo2 = servers[2].toObject();
    const QString direct = u"http://"_s + demo2.value(u"server_url"_s).toString() + u':'
        + QString::number(demo2.value(u"server_port"_s).toInt());
    const QJsonObject info = get(direct + u"/player_api.php?username=direto&password=direto"_s)
                                 .json().toObject().value(u"user_info"_s).toObject();
    QCOMPARE(info.value(u"auth"_s).toVariant().toString(), u"1"_s);
    QCOMPARE(info.value(u"status"_s).toString(), u"Active"_s);

    // exp_date and is_trial are handed back as the JSON values that came in, with no conversion
    // between text and number.
    QJsonObject body{{u"username"_s, u"direto"_s}, {u"password"_s, u"direto"_s}, {u"server_id"_s, demo2.value(u"id"_s)},
                     {u"mac"_s, u"AA:BB:CC:DD:EE:FF"_s}, {u"exp_date"_s, info.value(u"exp_date"_s)},
                     {u"is_trial"_s, info.value(u"is_trial"_s)}};
    const Answer registered = post(m_base + u"/api/auth/player/register-direct"_s, QJsonDocument(body).toJson());
    QCOMPARE(registered.status, 200);
    const QJsonObject c = registered.json().toObject().value(u"credentials"_s).toObject();
    QCOMPARE(c.value(u"server_url"_s).toString(), u"http://127.0.0.2"_s);

    // Only the name and password change, so the 403 is about the account and not about a missing
    // field.
    body[u"username"_s] = u"demo"_s;
    body[u"password"_s] = u"demo"_s;
    QCOMPARE(post(m_base + u"/api/auth/player/register-direct"_s, QJsonDocument(body).toJson()).status, 403);
}

void TestDemoServer::accountStatus_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("auth");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("expiry"); ///< -1 past, 0 none, 1 future
    QTest::addColumn<QString>("trial");

    QTest::addRow("active") << u"demo"_s << u"demo"_s << u"1"_s << u"Active"_s << 1 << u"0"_s;
    QTest::addRow("trial, numbers") << u"teste"_s << u"teste"_s << u"1"_s << u"Active"_s << 1 << u"1"_s;
    // An expired account still answers auth 1 and "Active"; nothing but the past exp_date gives it
    // away.
    QTest::addRow("expired") << u"vencido"_s << u"vencido"_s << u"1"_s << u"Active"_s << -1 << u"0"_s;
    QTest::addRow("disabled") << u"inativo"_s << u"inativo"_s << u"1"_s << u"Disabled"_s << 1 << u"0"_s;
    QTest::addRow("no expiry") << u"maria silva"_s << u"s3nha&é"_s << u"1"_s << u"Active"_s << 0 << u"0"_s;
    // Refused accounts have neither a status nor a trial flag, and their missing expiry counts as
    // 0.
    QTest::addRow("wrong password") << u"demo"_s << u"x"_s << u"0"_s << QString() << 0 << QString();
    QTest::addRow("unknown") << u"ninguem"_s << u"ninguem"_s << u"0"_s << QString() << 0 << QString();
}

void TestDemoServer::accountStatus()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, auth);
    QFETCH(QString, status);
    QFETCH(int, expiry);
    QFETCH(QString, trial);

    const Answer a = get(api(user, password));
    // The HTTP status is 200 for refused accounts as well; the refusal is in the auth value of the
    // body.
    QCOMPARE(a.status, 200);
    const QJsonObject info = a.json().toObject().value(u"user_info"_s).toObject();
    QCOMPARE(info.value(u"auth"_s).toVariant().toString(), auth);
    QCOMPARE(info.value(u"status"_s).toString(), status);
    QCOMPARE(info.value(u"is_trial"_s).toVariant().toString(), trial);
    // A missing, null or non-numeric date turns into 0, which the next comparison treats as no
    // expiry.
    const qint64 exp = info.value(u"exp_date"_s).toVariant().toString().toLongLong();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(exp == 0 ? 0 : (exp < now ? -1 : 1), expiry);
}

void TestDemoServer::liveRedirect_data()
{
    QTest::addColumn<QString>("host");
    QTest::addRow("main address") << u"127.0.0.1"_s;
    QTest::addRow("reserve address") << u"127.0.0.2"_s;
}

void TestDemoServer::liveRedirect()
{
    QFETCH(QString, host);
    // Everything below is asked of the row's own address, so both rows must work without falling
    // back on the other one.
    const QString base = u"http://"_s + host + u':' + QString::number(m_server.port());
    const QList<QPair<QByteArray, QByteArray>> agent{{"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)"}};
    const Answer redirect = get(base + u"/live/demo/demo/1001.ts"_s, agent);
    QCOMPARE(redirect.status, 302);
    // The redirect must stay on the address that was asked. The slash is part of the comparison so
    // that port 80 would not match 8080.
    QVERIFY2(redirect.location.startsWith(QByteArray(base.toUtf8() + '/')), redirect.location.constData());

    // The target is an endless MPEG-TS stream: read a few packets and stop.
    const Answer stream = get(QString::fromUtf8(redirect.location), agent, false, 188 * 200);
    QCOMPARE(stream.status, 200);
    QCOMPARE(stream.contentType, QByteArray("video/mp2t"));
    // 188 * 200 is 37600 bytes. The loop below reads up to index 199 * 188 = 37412, so this check
    // also keeps it inside the body.
    QVERIFY(stream.body.size() >= 188 * 200);
    // Every MPEG-TS packet is 188 bytes long and starts with the sync byte 0x47, so a stream that
    // slips by one byte fails here.
    for (int i = 0; i < 200; ++i)
        QCOMPARE(stream.body[i * 188], char(0x47));

    // The HLS variant lists segments that exist.
    const Answer playlist = get(base + u"/live/demo/demo/1001.m3u8"_s, agent);
    QCOMPARE(playlist.status, 200);
    QVERIFY(playlist.body.startsWith("#EXTM3U"));
    QByteArray segment;
    // Lines starting with # are playlist tags; what remains are segment addresses, and the last of
    // them is kept.
    for (const QByteArray &line : playlist.body.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            segment = line;
    }
    // Fails when the playlist has no segment at all, and makes sure the path can be appended to
    // the base address below.
    QVERIFY(segment.startsWith('/'));
    const Answer seg = get(base + QString::fromUtf8(segment));
    QCOMPARE(seg.status, 200);
    // A segment holds whole packets only.
    QCOMPARE(seg.body.size() % 188, 0);

    // A forged stream token is refused.
    QCOMPARE(get(base + u"/live-play/1001.ts?token=0"_s).status, 403);
}

// An unknown user gets 401, while a known one with a wrong password or an expired account gets
// 403. A status of 200 here means "allowed" and is translated by the test.
void TestDemoServer::streamAuthorisation_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addRow("live, wrong password") << u"/live/demo/errada/1001.ts"_s << 403;
    QTest::addRow("live, unknown user") << u"/live/fulano/demo/1001.ts"_s << 401;
    QTest::addRow("movie, wrong password") << u"/movie/demo/errada/100001.mp4"_s << 403;
    QTest::addRow("movie, unknown user") << u"/movie/fulano/x/100001.mkv"_s << 401;
    QTest::addRow("episode, wrong password") << u"/series/demo/errada/900000051.mp4"_s << 403;
    QTest::addRow("expired account") << u"/movie/vencido/vencido/100001.mp4"_s << 403;
    QTest::addRow("encoded credentials") << u"/movie/maria%20silva/s3nha%26%C3%A9/100001.mp4"_s << 200;
    QTest::addRow("unknown movie") << u"/movie/demo/demo/999.mp4"_s << 404;
    // The server was started with 120 channels, and this id is just past the last one.
    QTest::addRow("channel beyond the catalog") << u"/live/demo/demo/1121.ts"_s << 404;
}

void TestDemoServer::streamAuthorisation()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    // Asking for the first 1024 bytes avoids fetching a whole movie. An allowed range request
    // answers 206 instead of 200; refusals keep their own status.
    QCOMPARE(get(m_base + path, {{"Range", "bytes=0-1023"}}).status, status == 200 ? 206 : status);
}

void TestDemoServer::guideTitlesAreBase64()
{
    // Channel 1002 has a guide in this catalog (every 11th channel from the 6th has none).
    const Answer a = get(api(u"demo"_s, u"demo"_s, u"get_short_epg&stream_id=1002&limit=4"_s));
    QCOMPARE(a.status, 200);
    const QJsonArray listings = a.json().toObject().value(u"epg_listings"_s).toArray();
    QCOMPARE(listings.size(), 4);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    qint64 previousStop = 0;
    for (int i = 0; i < listings.size(); ++i) {
        const QJsonObject e = listings[i].toObject();
        const QByteArray raw = e.value(u"title"_s).toString().toLatin1();
        // Without the abort option Qt skips characters that are not Base64, and a title sent as
        // plain text could pass.
        const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY2(decoded, raw.constData());
        const QString title = QString::fromUtf8(*decoded);
        QVERIFY(!title.isEmpty());
        // Bytes that are not valid UTF-8 are decoded to the replacement character, so its absence
        // shows the title's encoding was right.
        QVERIFY(!title.contains(QChar::ReplacementCharacter));
        const qint64 start = e.value(u"start_timestamp"_s).toVariant().toString().toLongLong();
        const qint64 stop = e.value(u"stop_timestamp"_s).toVariant().toString().toLongLong();
        QVERIFY(start < stop);
        // The listings must follow one another without gaps or overlaps: each start equals the
        // stop before it. The first has no predecessor and is checked against the clock instead.
        if (i == 0)
            QVERIFY(start <= now && now < stop); // the first one is on air
        else
            QCOMPARE(start, previousStop);
        previousStop = stop;
    }
    // A channel without a guide answers an empty list.
    QCOMPARE(get(api(u"demo"_s, u"demo"_s, u"get_short_epg&stream_id=1006&limit=4"_s))
                 .json().toObject().value(u"epg_listings"_s).toArray().size(),
             0);
}

void TestDemoServer::catalogIsTheLibraryOutput()
{
    // Benchmarks parse DemoCatalog's bytes in-process: they must be what the server sends.
    DemoCatalog::Options options;
    // Channels, movies and series in the order of the server's command line; with another size or
    // seed the bytes below would differ.
    options.sizes = {120, 500, 60};
    options.seed = 7;
    // Known only once the server runs, so these options cannot be a constant.
    options.imageOrigin = m_base.toUtf8();
    const struct { const char16_t *action; DemoCatalog::Section section; } cases[] = {
        {u"get_live_categories", DemoCatalog::Section::LiveCategories},
        {u"get_live_streams", DemoCatalog::Section::LiveStreams},
        {u"get_vod_categories", DemoCatalog::Section::VodCategories},
        {u"get_vod_streams", DemoCatalog::Section::VodStreams},
        {u"get_series_categories", DemoCatalog::Section::SeriesCategories},
        {u"get_series", DemoCatalog::Section::Series},
    };
    for (const auto &c : cases) {
        const Answer a = get(api(u"demo"_s, u"demo"_s, QString::fromUtf16(c.action)));
        QCOMPARE(a.status, 200);
        // Compared byte for byte. QVERIFY keeps a mismatch from printing parts of two large
        // bodies.
        QVERIFY(a.body == DemoCatalog::sectionJson(c.section, options));
        // Equal bytes could still be broken in the same way on both sides, hence a separate parse.
        QJsonParseError error;
        QJsonDocument::fromJson(a.body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }
}

void TestDemoServer::faults_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error"); ///< QNetworkReply::NetworkError
    QTest::addColumn<QByteArray>("contentType"); ///< "*": not checked
    QTest::addColumn<bool>("validJson");

    QTest::addRow("status") << u"_fault=status&_status=503"_s << 503 << int(QNetworkReply::ServiceUnavailableError)
                            << QByteArray("application/json") << true;
    QTest::addRow("not JSON") << u"_fault=notjson"_s << 200 << int(QNetworkReply::NoError) << QByteArray("application/json")
                              << false;
    QTest::addRow("HTML with 200") << u"_fault=html"_s << 200 << int(QNetworkReply::NoError)
                                   << QByteArray("text/html; charset=utf-8") << false;
    // The headers arrive, so the status is 200, and the connection then closes before the body is
    // complete.
    QTest::addRow("truncated") << u"_fault=truncate"_s << 200 << int(QNetworkReply::RemoteHostClosedError)
                               << QByteArray("application/json") << false;
    // The connection closes before any header, which leaves status 0 and no content type.
    QTest::addRow("dropped") << u"_fault=drop"_s << 0 << int(QNetworkReply::RemoteHostClosedError) << QByteArray() << false;
    // Qt joins the Content-Type headers of the hops; only the outcome matters here.
    QTest::addRow("redirect loop") << u"_fault=redirectloop"_s << 302 << int(QNetworkReply::TooManyRedirectsError)
                                   << QByteArray("*") << false;
    QTest::addRow("delay only") << u"_delay=300"_s << 200 << int(QNetworkReply::NoError) << QByteArray("application/json")
                                << true;
}

void TestDemoServer::faults()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, validJson);

    QElapsedTimer timer;
    timer.start();
    // Redirects are followed here; otherwise the loop row would stop at its first 302 without an
    // error.
    const Answer a = get(api(u"demo"_s, u"demo"_s, u"get_vod_categories&"_s + query), {}, true);
    QCOMPARE(int(a.error), error);
    QCOMPARE(a.status, status);
    if (contentType != "*")
        QCOMPARE(a.contentType, contentType);
    QJsonParseError parse;
    QJsonDocument::fromJson(a.body, &parse);
    // Compares whether the body parses with what the row expects, in both directions: a spoiled
    // answer that still parses is a failure too.
    QCOMPARE(parse.error == QJsonParseError::NoError, validJson);
    // Slightly below the requested 300 ms to allow for timer rounding.
    if (query.startsWith(u"_delay"))
        QVERIFY(timer.elapsed() >= 290);
}

void TestDemoServer::faultRuleRunsOut()
{
    // A control rule for one account and action spoils exactly `times` answers.
    const QByteArray rule = "{\"path\":\"/player_api.php\",\"action\":\"get_series\",\"user\":\"teste\",\"fault\":\"status\","
                            "\"status\":502,\"times\":2}";
    QCOMPARE(post(m_base + u"/_control/faults"_s, rule).status, 200);
    // Requests that do not match must neither fail nor use up the rule. With times at 2, the
    // sequence below is 502, 502 and then 200 again.
    QCOMPARE(get(api(u"demo"_s, u"demo"_s, u"get_series"_s)).status, 200); // other account
    QCOMPARE(get(api(u"teste"_s, u"teste"_s, u"get_series_categories"_s)).status, 200); // other action
    QCOMPARE(get(api(u"teste"_s, u"teste"_s, u"get_series"_s)).status, 502);
    QCOMPARE(get(api(u"teste"_s, u"teste"_s, u"get_series"_s)).status, 502);
    QCOMPARE(get(api(u"teste"_s, u"teste"_s, u"get_series"_s)).status, 200);
    // A used-up rule disappears from the list, so nothing is left to spoil later tests.
    QCOMPARE(get(m_base + u"/_control/faults"_s).json().toArray().size(), 0);

    // The request log names what was asked, without passwords.
    const QJsonArray log = get(m_base + u"/_control/requests"_s).json().toArray();
    QVERIFY(!log.isEmpty());
    const QJsonObject last = log.last().toObject();
    // The rule list was asked for after the last get_series, yet that request must still be the
    // final entry: control requests stay out of the log.
    QCOMPARE(last.value(u"action"_s).toString(), u"get_series"_s);
    // The user name is "teste" as well, so the check looks for the whole parameter and not just
    // the word.
    QVERIFY(!last.value(u"target"_s).toString().contains(u"password=teste"));
    QCOMPARE(post(m_base + u"/_control/faults"_s, "{\"fault\":\"bogus\"}").status, 400);
}

void TestDemoServer::cutStreamsDieMidBody()
{
    // A movie (paced) and a live stream (endless, after its redirect) both start as usual and end in a
    // reset after 600 ms.
    const QByteArray rule = "{\"path\":\"/live-play/\",\"fault\":\"cut\",\"after_ms\":600,\"times\":1}";
    // The rule covers the redirect's target only. The movie request below carries its own fault in
    // the query and so leaves the single use to the live stream.
    QCOMPARE(post(m_base + u"/_control/faults"_s, rule).status, 200);

    QElapsedTimer timer;
    timer.start();
    const Answer movie = get(m_base + u"/movie/demo/demo/100001.mkv?_fault=cut&_after=600"_s, {}, true);
    // 50 ms of slack below the 600 ms; an answer that failed at once would end far earlier.
    QVERIFY(timer.elapsed() >= 550);
    QCOMPARE(movie.status, 200);
    QVERIFY(movie.error != QNetworkReply::NoError);
    // The lower bound shows that the body had started, the upper one that it was cut long before
    // its end.
    QVERIFY(movie.body.size() > 1000 && movie.body.size() < 200'000); // of 1.8 MB

    // The live stream is chunked, and Qt's HTTP client at times takes a reset that lands between two
    // chunks for the answer's end; the socket itself tells: a reset, and no closing chunk.
    const Answer redirect = get(m_base + u"/live/demo/demo/1001.ts"_s);
    QCOMPARE(redirect.status, 302);
    const QUrl target(QString::fromUtf8(redirect.location));
    QTcpSocket socket;
    socket.connectToHost(target.host(), quint16(target.port()));
    QVERIFY(socket.waitForConnected(5000));
    // A request written by hand: removing scheme and authority leaves the path and the query,
    // which carries the stream token, and the empty line ends the headers.
    socket.write("GET " + target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\nHost: "
                 + target.authority().toUtf8() + "\r\n\r\n");
    QByteArray received;
    QAbstractSocket::SocketError ending = QAbstractSocket::UnknownSocketError;
    // Keeps the last error reported; UnknownSocketError remains if there was none.
    connect(&socket, &QTcpSocket::errorOccurred, &socket, [&](QAbstractSocket::SocketError e) { ending = e; });
    timer.restart();
    // waitForReadyRead() drives the socket without an event loop. Waiting in steps of a second
    // lets the loop notice a closed connection, and the 20 seconds keep a stream that is never cut
    // from hanging the test.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 20000) {
        socket.waitForReadyRead(1000);
        received += socket.readAll();
    }
    // Picks up bytes that were still buffered when the state changed.
    received += socket.readAll();
    QVERIFY2(timer.elapsed() >= 550 && timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(received.startsWith("HTTP/1.1 200"));
    QVERIFY(received.size() > 1000);
    QCOMPARE(ending, QAbstractSocket::RemoteHostClosedError);
    // A chunked body that ends properly closes with a chunk of size 0; finding it would mean the
    // server finished the stream instead of cutting it.
    QVERIFY(!received.endsWith("\r\n0\r\n\r\n"));
}

void TestDemoServer::mediaDecodes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("videos");
    QTest::addColumn<int>("audios");
    QTest::addColumn<int>("subtitles");
    QTest::addColumn<int>("minSeconds");
    QTest::addRow("movie mkv") << u"/movie/demo/demo/100001.mkv"_s << 1 << 2 << 2 << 120;
    QTest::addRow("movie mp4") << u"/movie/demo/demo/100002.mp4"_s << 1 << 2 << 2 << 120;
    QTest::addRow("episode") << u"/series/demo/demo/900000051.mp4"_s << 1 << 2 << 2 << 120;
    // A live segment has a single audio track, no subtitles and lasts a second or more, so the
    // language check below does not apply to it.
    QTest::addRow("live HLS segment") << u"/hls/1001/3.ts"_s << 1 << 1 << 0 << 1;
}

void TestDemoServer::mediaDecodes()
{
    QFETCH(QString, path);
    QFETCH(int, videos);
    QFETCH(int, audios);
    QFETCH(int, subtitles);
    QFETCH(int, minSeconds);
    // ffprobe is optional on the machine, so its absence skips the row instead of failing it.
    const QString ffprobe = QStandardPaths::findExecutable(u"ffprobe"_s);
    if (ffprobe.isEmpty())
        QSKIP("ffprobe is not installed");

    // No byte limit, so the complete file has to arrive within the 20 seconds of finish().
    const Answer a = get(m_base + path);
    QCOMPARE(a.status, 200);
    QTemporaryDir dir;
    // The name has no extension, so the tools must recognise the container by its content.
    QFile file(dir.filePath(u"clip"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(a.body);
    // Closing writes out Qt's buffer; the other process could otherwise read an incomplete file.
    file.close();

    // Decode every frame; any error fails.
    QProcess probe;
    probe.start(ffprobe, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_type:stream_tags=language:format=duration"_s,
                          u"-of"_s, u"json"_s, file.fileName()});
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.exitCode(), 0);
    // At this log level only errors are printed, and they can occur even with exit code 0, so the
    // output must be empty as well.
    QCOMPARE(probe.readAllStandardError(), QByteArray());
    const QJsonObject info = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    int v = 0, au = 0, s = 0;
    QStringList languages;
    for (const QJsonValue &stream : info.value(u"streams"_s).toArray()) {
        const QString type = stream.toObject().value(u"codec_type"_s).toString();
        // Each comparison adds 1 or 0 to its counter.
        v += type == u"video";
        au += type == u"audio";
        s += type == u"subtitle";
        // Languages are gathered in stream order without the video, so the expected list reads as
        // two audio tracks followed by two subtitle tracks.
        if (type != u"video")
            languages.append(stream.toObject().value(u"tags"_s).toObject().value(u"language"_s).toString());
    }
    QCOMPARE(v, videos);
    QCOMPARE(au, audios);
    QCOMPARE(s, subtitles);
    if (subtitles == 2)
        QCOMPARE(languages, QStringList({u"por"_s, u"eng"_s, u"por"_s, u"eng"_s}));
    // ffprobe writes the duration as text, hence the step through a string. A missing value
    // becomes 0 and fails.
    QVERIFY(info.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble() >= minSeconds);

    // ffprobe above reports on the streams; this run decodes them, throwing the result away
    // through the null output.
    QProcess decode;
    decode.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, file.fileName(), u"-f"_s, u"null"_s, u"-"_s});
    // If ffmpeg cannot be started, the row rests on the ffprobe results alone.
    if (decode.waitForStarted(5000)) {
        QVERIFY(decode.waitForFinished(120000));
        QCOMPARE(decode.exitCode(), 0);
        QCOMPARE(decode.readAllStandardError(), QByteArray());
    }
}

// No display is needed, but an application object is: the network classes and the loop in finish()
// depend on its event handling.
QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demo_server.moc"
