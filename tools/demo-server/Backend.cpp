// The service backend under "/api": sign-in, direct servers, registration, title metadata, similar
// titles and streaming-provider lists.

#include "DemoServer.h"
#include "JsonAnswer.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Demo {

namespace {

/// Lower case, accents removed, only letters and digits, single spaces; drops the tags and years
/// providers add to names, so a catalog name finds its title.
QString foldTitle(const QString &text)
{
    // Form D splits an accented letter into its base letter and a combining mark, which the loop
    // then drops: "Ação" becomes "acao".
    const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
    QString out;
    out.reserve(decomposed.size());
    bool space = false;
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // A run of other characters only sets the flag, and the space is written before the next
        // kept character, so none appears at the start or end.
        if (c.isLetterOrNumber()) {
            if (space && !out.isEmpty())
                out += u' ';
            out += c;
            space = false;
        } else {
            space = true;
        }
    }
    // Runs on the folded text, since it relies on lower case and single spaces. The leading space
    // in the pattern protects a name that is nothing but a tag: "1917" stays, while "Filme (2019)
    // [4K]" folds to "filme 2019 4k" and ends as "filme".
    static const QRegularExpression tags(u"( (l|4k|hd|fhd|legendado|dublado|(19|20)\\d\\d))+$"_s);
    out.remove(tags);
    return out;
}

// Shared by the whole process; an empty table tells tmdbSimilar that it still has to be filled.
QHash<QString, int> &titleIndex()
{
    static QHash<QString, int> index;
    return index;
}

} // namespace

QByteArray DemoServer::credentialsJson(const Account &account, const QByteArray &host) const
{
    const QString port = QString::number(m_port);
    json c;
    c["username"] = s(account.username);
    c["password"] = s(account.password);
    if (account.username == u"teste") {
        // The port inside the address, an empty port member and a trailing slash.
        c["server_url"] = s(u"http://"_s + QString::fromLatin1(host) + u':' + port + u'/');
        c["server_port"] = "";
    } else if (account.username == u"maria silva") {
        c["server_url"] = s(QString::fromLatin1(host));
        c["server_port"] = m_port;
    } else {
        c["server_url"] = s(u"http://"_s + QString::fromLatin1(host));
        c["server_port"] = s(port);
    }
    if (account.username == u"demo") {
        // Two reserve addresses that reach this same server by other names, in both member spellings.
        c["dns_list"] = json::array({json{{"url", "http://localhost"}, {"port", s(port)}},
                                     json{{"server_url", "127.0.0.2"}, {"server_port", m_port}},
                                     json("not an address")});
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Seconds since the epoch as a string, or null for no expiry. With 7 days the value is now +
    // 604800; the cast makes the product 64-bit.
    if (account.expiryNull)
        c["exp_date"] = nullptr;
    else
        c["exp_date"] = s(QString::number(now + qint64(account.expiryDays) * 86400));
    c["is_trial"] = account.trial ? "1" : "0";
    c["max_connections"] = s(QString::number(account.maxConnections));
    c["plano"] = account.trial ? "Teste grátis" : "Demonstração";
    c["revendedor"] = "Pelmox Demo";
    return dump(c);
}

// Routes on the path after the first segment. A branch returns once it has replied or handed the
// exchange on, so the 404 at the end is reached only by unknown routes.
void DemoServer::backend(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    const QString route = r.segments.mid(1).join(u'/');

    if (route == u"auth/player/login" || route == u"auth/player/register-direct") {
        if (r.method != "POST") {
            exchange->send(HttpReply::message(405, u"Use POST."_s));
            return;
        }
        // With exceptions switched off, malformed text gives a discarded value; it is not an
        // object, so it ends in the same 400 as a wrong shape.
        const json body = json::parse(r.body.constBegin(), r.body.constEnd(), nullptr, false);
        if (!body.is_object() || !body.contains("username") || !body["username"].is_string() || !body.contains("password")
            || !body["password"].is_string()) {
            exchange->send(HttpReply::message(400, u"Requisição inválida."_s));
            return;
        }
        const QString user = QString::fromStdString(body["username"].get<std::string>());
        const QString password = QString::fromStdString(body["password"].get<std::string>());
        const Account *account = findAccount(user);

        if (route == u"auth/player/register-direct") {
            const json &server = body.contains("server_id") ? body["server_id"] : json();
            const bool demoServer = (server.is_number_integer() && server.get<int>() == 3)
                                    || (server.is_string() && server.get<std::string>() == "3");
            // An unknown name, a wrong password and an account that is not registrable all get the
            // same 403, which takes precedence over a wrong server id.
            if (!account || account->password != password || !account->registrable) {
                exchange->send(HttpReply::message(403, u"Cadastro recusado pelo servidor."_s));
                return;
            }
            if (!demoServer) {
                exchange->send(HttpReply::message(400, u"Servidor não encontrado."_s));
                return;
            }
            exchange->send(HttpReply::json("{\"success\":true,\"credentials\":" + credentialsJson(*account, "127.0.0.2") + '}'));
            return;
        }

        if (!account) {
            exchange->send(HttpReply::message(401, u"Usuário não encontrado. Fale com seu revendedor."_s));
            return;
        }
        if (account->password != password) {
            exchange->send(HttpReply::json("{\"success\":false}", 401));
            return;
        }
        switch (account->backend) {
        case Account::Backend::Login:
            exchange->send(HttpReply::json("{\"success\":true,\"credentials\":" + credentialsJson(*account, "127.0.0.1") + '}'));
            return;
        case Account::Backend::TryDirect: {
            json answer{{"success", false}, {"try_direct", true}};
            if (!account->backendMessage.isEmpty())
                answer["message"] = s(account->backendMessage);
            exchange->send(HttpReply::json(dump(answer), 404));
            return;
        }
        case Account::Backend::Message:
            exchange->send(HttpReply::message(401, account->backendMessage));
            return;
        }
        return;
    }

    if (route == u"servers/direct/list") {
        // One entry without an address, one on m_deadPort and one that names this server as
        // 127.0.0.2. Its id 3 is the one register-direct accepts, so the two must change together.
        const json list = json::array({
            json{{"id", 1}, {"nome", "Servidor desativado"}, {"server_url", ""}, {"server_port", ""}},
            json{{"id", 2}, {"nome", "Servidor fora do ar"}, {"server_url", "http://127.0.0.1"},
                 {"server_port", s(QString::number(m_deadPort))}},
            json{{"id", 3}, {"nome", "Servidor Demo 2"}, {"server_url", "127.0.0.2"}, {"server_port", m_port}},
        });
        exchange->send(HttpReply::json(dump(list)));
        return;
    }

    if (route == u"tmdb/meta") {
        tmdbMeta(exchange);
        return;
    }
    if (route == u"tmdb/similares") {
        tmdbSimilar(exchange);
        return;
    }
    if (r.segments.size() == 3 && r.segments[1] == u"streaming") {
        streamingProvider(exchange, r.segments[2]);
        return;
    }
    exchange->send(HttpReply::notFound());
}

void DemoServer::tmdbMeta(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    const QString name = r.queryValue(u"name").trimmed();
    json answer;
    if (name.isEmpty()) {
        answer["logo"] = "";
        exchange->send(HttpReply::json(dump(answer)));
        return;
    }
    const QString key = name + u'|' + r.queryValue(u"year") + u'|' + r.queryValue(u"series");
    // The hash depends only on name, year, series and seed, so repeating a query gives the same
    // logo form and tmdb_id.
    const quint64 h = DemoCatalog::stableHash(key, m_settings.seed);
    // The logo path carries the name itself; the URL-safe alphabet without padding keeps /, + and
    // = out of it. The name "A" gives /t/p/w500/LQQ.png.
    const QByteArray file = "/t/p/w500/L" + name.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + ".png";
    // Last digit 0 to 6 gives a full address, 7 only the path, 8 and 9 an empty string.
    const int form = int(h % 10);
    if (form < 7)
        answer["logo"] = imageUrl(file).toStdString();
    else if (form < 8)
        answer["logo"] = file.toStdString(); // relative: no usable logo
    else
        answer["logo"] = "";
    answer["tmdb_id"] = int(h % 900000) + 1000;
    exchange->send(HttpReply::json(dump(answer)));
}

// Writes title|year|original title|genre ids. A zero year and an original title equal to the title
// leave their fields empty, but the bars stay so that the positions hold.
QByteArray DemoServer::titleLine(const DemoCatalog::ItemInfo &item, int yearShift) const
{
    QStringList genres;
    for (int g : item.genres)
        genres.append(QString::number(g));
    const QString year = item.year ? QString::number(item.year + yearShift) : QString();
    return (item.title + u'|' + year + u'|' + (item.originalTitle == item.title ? QString() : item.originalTitle) + u'|'
            + genres.join(u','))
        .toUtf8();
}

void DemoServer::tmdbSimilar(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    const QString name = r.queryValue(u"name").trimmed();
    const int movies = m_settings.sizes.movies;
    json lines = json::array();
    // An empty catalog has to leave here, as the draw below takes a remainder by movies.
    if (name.isEmpty() || movies == 0) {
        exchange->send(HttpReply::json(dump(json{{"itens", lines}})));
        return;
    }
    QHash<QString, int> &index = titleIndex();
    if (index.isEmpty()) {
        // insert replaces an existing key, so counting down leaves the lowest index in place when
        // several movies fold to the same title.
        for (int i = movies - 1; i >= 0; --i) {
            const DemoCatalog::ItemInfo item = m_lookup.item(DemoCatalog::Kind::Movie, i);
            index.insert(foldTitle(item.title), i);
            index.insert(foldTitle(item.originalTitle), i);
        }
    }
    const int found = index.value(foldTitle(name), -1);
    const quint64 seed = DemoCatalog::stableHash(foldTitle(name), m_settings.seed);
    // Zero switches the genre filter off; that happens when the title is not found or its movie
    // lists no genres.
    int genre = 0;
    if (found >= 0)
        genre = m_lookup.item(DemoCatalog::Kind::Movie, found).genres.value(0);
    QList<int> picked;
    // The first 300 draws must share the genre, the last 100 may be any movie. The cap ends the
    // loop when fewer than ten distinct movies exist: a catalog of 5 gives at most 5.
    for (int attempt = 0; attempt < 400 && picked.size() < 10; ++attempt) {
        const int j = int(DemoCatalog::mix(seed + quint64(attempt)) % quint64(movies));
        if (j == found || picked.contains(j))
            continue;
        const DemoCatalog::ItemInfo item = m_lookup.item(DemoCatalog::Kind::Movie, j);
        if (genre && attempt < 300 && !item.genres.contains(genre))
            continue;
        picked.append(j);
    }
    for (int k = 0; k < picked.size(); ++k) {
        const DemoCatalog::ItemInfo item = m_lookup.item(DemoCatalog::Kind::Movie, picked[k]);
        // The fourth line carries a year one higher than the catalog's, unless the movie has no
        // year, so the title matches while the year does not.
        lines.push_back(titleLine(item, k == 3 ? 1 : 0).toStdString());
    }
    // A title the catalog does not carry, and a repeated line.
    lines.push_back("Um Filme Que N\xc3\xa3o Est\xc3\xa1 no Cat\xc3\xa1logo|2021|A Movie Not In The Catalog|18,9648");
    if (!picked.isEmpty())
        lines.push_back(titleLine(m_lookup.item(DemoCatalog::Kind::Movie, picked[0])).toStdString());
    exchange->send(HttpReply::json(dump(json{{"itens", lines}})));
}

void DemoServer::streamingProvider(const ExchangePtr &exchange, const QString &id)
{
    static const QList<int> known{8, 119, 350, 283, 337, 307, 1899, 531};
    bool ok = false;
    const int providerId = id.toInt(&ok);
    json m = json::array();
    json sLines = json::array();
    // An unknown or non-numeric id gets a 404 with the same members as a normal answer, both
    // empty.
    if (!ok || !known.contains(providerId)) {
        exchange->send(HttpReply::json(dump(json{{"m", m}, {"s", sLines}}), 404));
        return;
    }
    // 350 has series only, and 531 is known but has neither, so it answers with two empty lists
    // and no 404.
    const int movieLines = providerId == 350 || providerId == 531 ? 0 : 40;
    const int seriesLines = providerId == 531 ? 0 : 16;
    const quint64 seed = DemoCatalog::mix(quint64(providerId) * 7919 + m_settings.seed);
    const int movies = m_settings.sizes.movies;
    const int series = m_settings.sizes.series;
    for (int k = 0; k < movieLines && movies > 0; ++k) {
        const int j = int(DemoCatalog::mix(seed + quint64(k)) % quint64(movies));
        m.push_back(titleLine(m_lookup.item(DemoCatalog::Kind::Movie, j)).toStdString());
    }
    for (int k = 0; k < seriesLines && series > 0; ++k) {
        // The offset keeps the series draws apart from the movie draws, whose k stays below 40.
        const int j = int(DemoCatalog::mix(seed + 100000 + quint64(k)) % quint64(series));
        sLines.push_back(titleLine(m_lookup.item(DemoCatalog::Kind::Series, j)).toStdString());
    }
    // Depends on movieLines, not on the catalog size, so this title is listed even with no movies;
    // the double bar is the empty original title.
    if (movieLines > 0)
        m.push_back("A Grande Estreia Que Ningu\xc3\xa9m Tem|2025||28,12");
    exchange->send(HttpReply::json(dump(json{{"m", m}, {"s", sLines}})));
}

} // namespace Demo
