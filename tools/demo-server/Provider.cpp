// The provider server: the player API, programme guide, title details, streams and pictures.

#include "DemoServer.h"
#include "JsonAnswer.h"

#include <QDateTime>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using DemoCatalog::ItemInfo;
using DemoCatalog::Kind;

namespace Demo {

namespace {

std::string b64(const QString &text)
{
    return text.toUtf8().toBase64().toStdString();
}

// A repeatable sequence of choices: each below() feeds the state through mix() and reduces it to
// 0..n-1. The same seed gives the same answers, but only while the calls keep their number and
// order; one more or one fewer changes every later choice.
struct Draw
{
    quint64 state;
    int below(int n)
    {
        state = DemoCatalog::mix(state);
        return n <= 0 ? 0 : int(state % quint64(n));
    }
};

// Professions in pairs (feminine, masculine), to agree with kNames (even entries are women).
constexpr const char16_t *kProfessions[][2] = {{u"uma jornalista", u"um jornalista"}, {u"uma pescadora", u"um pescador"},
                                               {u"uma médica", u"um médico"},        {u"uma ex-policial", u"um ex-policial"},
                                               {u"uma professora", u"um professor"}, {u"uma musicista", u"um músico"},
                                               {u"uma cientista", u"um cientista"},  {u"uma taxista", u"um taxista"}};
constexpr const char16_t *kGoals[] = {u"descobrir a verdade sobre o desaparecimento do irmão",
                                      u"atravessar o país para cumprir uma promessa antiga",
                                      u"proteger a família de uma ameaça que ninguém vê",
                                      u"recuperar um mapa roubado", u"reencontrar um amor do passado",
                                      u"salvar a cidade de uma enchente iminente"};
constexpr const char16_t *kTwists[] = {u"antes que seja tarde demais", u"enquanto segredos antigos vêm à tona",
                                       u"sem saber em quem pode confiar", u"com a ajuda de um velho inimigo",
                                       u"em uma corrida contra o tempo"};
constexpr const char16_t *kNames[] = {u"Ana Ribeiro", u"Carlos Menezes", u"Júlia Tavares", u"Pedro Azevedo",
                                      u"Fernanda Lima Rocha", u"Rodrigo Peixoto", u"Beatriz Conceição", u"Tomás Farias"};
// shortEpg() compares against "Madrugada de Cinema" by its text, so that entry must be changed in
// both places. The list length is part of each draw, so adding a title also changes which show a
// slot gets.
constexpr const char16_t *kShows[] = {
    u"Jornal da Manhã", u"Bom Dia, Cidade", u"Futebol ao Vivo: Campeonato Estadual", u"Sessão da Tarde",
    u"Desenhos da Manhã", u"Novela: Amor de Verão", u"Telejornal Nacional", u"Documentário: Amazônia Selvagem",
    u"Programa de Auditório", u"Culinária Brasileira", u"Mesa Redonda Esportiva", u"Clipes & Sucessos",
    u"Série: Investigação Criminal", u"Humorístico de Sábado", u"Madrugada de Cinema", u"Previsão do Tempo",
    u"Entrevista da Noite", u"Viagem pelo Nordeste", u"Reprise: Melhores Momentos", u"Missa de Domingo",
};

// Draws from a sequence seeded by the item's id alone, so asking for the plot does not disturb the
// caller's draws, and every episode of a series repeats the series plot.
QString plotFor(const ItemInfo &item)
{
    Draw d{DemoCatalog::mix(quint64(item.id) * 13 + 5)};
    const int who = d.below(std::size(kNames));
    // The parity of the name index picks the gender: 3 is Pedro Azevedo, and 3 % 2 takes the
    // masculine form.
    return QStringView(kNames[who]) + u", " + QStringView(kProfessions[d.below(std::size(kProfessions))][who % 2])
        + u", precisa " + QStringView(kGoals[d.below(std::size(kGoals))]) + u' '
        + QStringView(kTwists[d.below(std::size(kTwists))]) + u'.';
}

QString castFor(quint64 seed)
{
    Draw d{seed};
    QStringList cast;
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::fromUtf16(kNames[d.below(std::size(kNames))]);
        if (!cast.contains(n))
            cast.append(n);
    }
    return cast.join(u", ");
}

QString genreText(const ItemInfo &item)
{
    QStringList names;
    for (int g : item.genres)
        names.append(DemoCatalog::genreName(g));
    return names.join(u", ");
}

QString hms(int seconds)
{
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

std::string localTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(u"yyyy-MM-dd HH:mm:ss"_s).toStdString();
}

// Accepts surrounding blanks. On failure *id is 0, so callers must go by the result, not the
// number.
bool parseId(const QString &text, qint64 *id)
{
    bool ok = false;
    *id = text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// Decides how much of the catalogue an account sees: callers treat an index at or past these sizes
// as not found, even if m_lookup knows the id.
const DemoCatalog::Sizes &DemoServer::sizesFor(const Account &account) const
{
    return account.big ? m_settings.bigSizes : m_settings.sizes;
}

QByteArray DemoServer::imageUrl(const QByteArray &path) const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port) + path;
}

// Derived from the channel id and the seed, so no token is stored: stream() puts it in the
// redirect and hlsSegment() computes it again to compare.
QByteArray DemoServer::liveToken(const QString &channelId) const
{
    return QByteArray::number(DemoCatalog::stableHash(channelId, m_settings.seed), 16);
}

QByteArray DemoServer::accountStatus(const Account &account) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Counted from the moment of the request, so the remaining days stay the same however long the
    // server runs; a negative number gives a past date.
    const qint64 expiry = now + qint64(account.expiryDays) * 86400;
    json info;
    info["username"] = s(account.username);
    info["password"] = s(account.password);
    info["message"] = "Bem-vindo ao servidor de demonstração";
    if (account.trialAsNumber)
        info["auth"] = 1;
    else
        info["auth"] = "1";
    info["status"] = s(account.status);
    if (account.expiryNull)
        info["exp_date"] = nullptr;
    else if (account.expiryAsNumber)
        info["exp_date"] = expiry;
    else
        info["exp_date"] = s(QString::number(expiry));
    if (account.trialAsNumber)
        info["is_trial"] = account.trial ? 1 : 0;
    else
        info["is_trial"] = account.trial ? "1" : "0";
    info["active_cons"] = "0";
    info["created_at"] = s(QString::number(now - 200 * 86400));
    info["max_connections"] = s(QString::number(account.maxConnections));
    info["allowed_output_formats"] = json::array({"m3u8", "ts"});
    json server{{"url", "127.0.0.1"},
                {"port", s(QString::number(m_port))},
                {"https_port", ""},
                {"server_protocol", "http"},
                {"rtmp_port", ""},
                {"timezone", "America/Sao_Paulo"},
                {"timestamp_now", now},
                {"time_now", localTime(now)},
                {"process", true}};
    return dump(json{{"user_info", info}, {"server_info", server}});
}

// Checks the login, then answers by action: none gives the account status, a section name gives a
// list from m_catalogs, and the rest are built here for one title or channel.
void DemoServer::playerApi(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    const Account *account = findAccount(r.queryValue(u"username"));
    if (!account || !account->onProvider || account->password != r.queryValue(u"password")) {
        // Providers answer a refused login with 200 and auth 0.
        exchange->send(HttpReply::json("{\"user_info\":{\"auth\":0}}"));
        return;
    }
    const QString action = r.queryValue(u"action");
    if (action.isEmpty()) {
        exchange->send(HttpReply::json(accountStatus(*account)));
        return;
    }
    // expiryNull counts as no end date; otherwise at least one day must be left, so expiryDays 0
    // is expired.
    const bool usable = account->status.compare(u"active", Qt::CaseInsensitive) == 0
                        && (account->expiryNull || account->expiryDays > 0);
    DemoCatalog::Section section;
    if (DemoCatalog::sectionForAction(action.toUtf8(), &section)) {
        if (!usable) {
            exchange->send(HttpReply::json("[]"));
            return;
        }
        // The bytes come through a callback, which holds its own copy of exchange so the answer
        // can be sent after this function has returned.
        m_catalogs->get(sizesFor(*account), section, exchange->socket(),
                        [exchange](const QByteArray &bytes) { exchange->send(HttpReply::json(bytes)); });
        return;
    }
    if (action == u"get_vod_info") {
        exchange->send(HttpReply::json(vodInfo(*account, r.queryValue(u"vod_id"))));
    } else if (action == u"get_series_info") {
        exchange->send(HttpReply::json(seriesInfo(*account, r.queryValue(u"series_id"))));
    } else if (action == u"get_short_epg") {
        // A missing limit means 4. Text that is not a number reads as 0 and is raised to 1; 500 is
        // lowered to 50.
        const int limit = r.hasQuery(u"limit") ? r.queryValue(u"limit").toInt() : 4;
        exchange->send(HttpReply::json(shortEpg(*account, r.queryValue(u"stream_id"), qBound(1, limit, 50))));
    } else {
        exchange->send(HttpReply::json("[]"));
    }
}

// Maps the id to a catalogue index and fills in details in one of many shapes. The draws depend on
// the id and the seed, so a title keeps its shape from one request to the next.
QByteArray DemoServer::vodInfo(const Account &account, const QString &idText) const
{
    qint64 id = 0;
    const int index = parseId(idText, &id) ? m_lookup.indexForId(Kind::Movie, id) : -1;
    if (index < 0 || index >= sizesFor(account).movies)
        return "{\"info\":[],\"movie_data\":[]}";
    const ItemInfo item = m_lookup.item(Kind::Movie, index);
    Draw d{DemoCatalog::mix(quint64(id) * 7 + m_settings.seed)};
    const QString poster = QString::fromUtf8(item.posterUrl);
    const QString mid = QString::number(item.id);
    json info;
    // Movie 100001 always has complete details, movie 100002 none at all; the rest vary.
    const bool full = index == 0;
    // For movie index 0 the draw is made and thrown away, so forcing a value leaves the later
    // draws where they would have been.
    auto pick = [&d, full](int n, int forced) { return full ? (d.below(n), forced) : d.below(n); };
    // Values 0 to 4 of 100 mean no details. Index 1 takes 0 without a draw, which shifts nothing
    // because the function returns just below.
    const int known = index == 1 ? 0 : pick(100, 99);
    if (known < 5) // nothing known about this one
        return "{\"info\":[],\"movie_data\":{\"stream_id\":" + mid.toUtf8() + "}}";
    info["kinopoisk_url"] = "";
    info["tmdb_id"] = s(QString::number(10000 + index));
    info["name"] = s(item.title);
    info["o_name"] = s(item.originalTitle);
    info["cover_big"] = s(poster);
    info["movie_image"] = s(poster);
    // Months run from 01 to 09 and days from 10 to 18, so the joined digits are valid in any
    // month.
    const QString date = QString::number(item.year) + u"-0" + QString::number(1 + d.below(9)) + u"-1" + QString::number(d.below(9));
    // Out of ten draws, six give a full date, one a bare year, one the key with a capital D, one
    // empty text and one no key.
    switch (pick(10, 0)) {
    case 0: case 1: case 2: case 3: case 4: case 5: info["releasedate"] = s(date); break;
    case 6: info["releasedate"] = s(QString::number(item.year)); break;
    case 7: info["releaseDate"] = s(date); break;
    case 8: info["releasedate"] = ""; break;
    default: break;
    }
    info["youtube_trailer"] = "";
    info["director"] = s(QString::fromUtf16(kNames[d.below(std::size(kNames))]));
    info["actors"] = s(castFor(quint64(id)));
    info["cast"] = info["actors"];
    const QString plot = plotFor(item);
    switch (pick(20, 10)) {
    case 0: info["description"] = s(plot); break;
    case 1: info["plot"] = "null"; break;
    case 2: info["plot"] = "  "; break;
    default: info["plot"] = s(plot); info["description"] = s(plot); break;
    }
    info["age"] = "";
    info["country"] = "Brasil";
    info["genre"] = s(genreText(item));
    const QString backdrop = QString::fromUtf8(imageUrl("/t/p/w1280/b-m" + mid.toUtf8() + ".jpg"));
    // Three of 20 draws send plain text, two a list with a path lacking the host before the full
    // address, one an empty list, and the other 14 a list of one.
    switch (pick(20, 10)) {
    case 0: case 1: case 2: info["backdrop_path"] = s(backdrop); break; // a single text: not a list
    case 3: case 4: info["backdrop_path"] = json::array({s(u"/t/p/w1280/b-m"_s + mid + u".jpg"_s), s(backdrop)}); break;
    case 5: info["backdrop_path"] = json::array(); break;
    default: info["backdrop_path"] = json::array({s(backdrop)}); break;
    }
    // 80 to 149 minutes plus seconds. Drawn before the switch, so leaving the duration out does
    // not shift the draws for the logo.
    const int seconds = (80 + d.below(70)) * 60 + d.below(60);
    switch (pick(10, 0)) {
    case 0: case 1: case 2: case 3: case 4:
        info["duration_secs"] = seconds;
        info["duration"] = s(hms(seconds));
        break;
    case 5: case 6: info["duration_secs"] = seconds; break;
    // Minutes as bare digits: 5025 seconds give "83".
    case 7: info["duration"] = s(QString::number(seconds / 60)); break;
    default: break;
    }
    info["bitrate"] = 0;
    info["rating"] = item.rating > 0 ? s(QString::number(item.rating, 'f', 1)) : std::string("null");
    // The title itself travels in the file name, and image() decodes it to draw the logo. The URL
    // form of Base64 has no slash, which would split the path into more segments.
    const QByteArray logo = imageUrl("/t/p/w500/L" + item.title.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + ".png");
    switch (pick(10, 0)) {
    case 0: case 1: case 2: info["logo"] = logo.toStdString(); break;
    case 3: info["logo_path"] = logo.toStdString(); break;
    default: break;
    }
    json data{{"stream_id", item.id},
              {"name", s(item.name)},
              {"added", s(QString::number(item.added))},
              {"category_id", item.categoryId.isEmpty() ? json(nullptr) : json(item.categoryId.toStdString())},
              {"container_extension", item.extension.isEmpty() ? json(nullptr) : json(item.extension.toStdString())},
              {"custom_sid", ""},
              {"direct_source", ""}};
    return dump(json{{"info", info}, {"movie_data", data}});
}

// Builds the series answer, its seasons and all their episodes in one pass over one draw sequence.
// Seasons are therefore not independent: a change to the draws of one episode changes those after
// it.
QByteArray DemoServer::seriesInfo(const Account &account, const QString &idText) const
{
    qint64 id = 0;
    const int index = parseId(idText, &id) ? m_lookup.indexForId(Kind::Series, id) : -1;
    if (index < 0 || index >= sizesFor(account).series)
        return "{\"seasons\":[],\"info\":[],\"episodes\":[]}";
    const ItemInfo item = m_lookup.item(Kind::Series, index);
    Draw d{DemoCatalog::mix(quint64(id) * 11 + m_settings.seed)};
    const QString sid = QString::number(item.id);

    json info;
    info["name"] = s(item.title);
    info["cover"] = s(QString::fromUtf8(item.posterUrl));
    info["plot"] = s(plotFor(item));
    info["cast"] = s(castFor(quint64(id)));
    info["director"] = s(QString::fromUtf16(kNames[d.below(std::size(kNames))]));
    info["genre"] = s(genreText(item));
    info["releaseDate"] = s(QString::number(item.year) + u"-03-01"_s);
    info["last_modified"] = s(QString::number(item.added));
    info["rating"] = item.rating > 0 ? s(QString::number(item.rating, 'f', 1)) : std::string("");
    info["rating_5based"] = item.rating / 2;
    const QString backdrop = QString::fromUtf8(imageUrl("/t/p/w1280/b-s" + sid.toUtf8() + ".jpg"));
    if (d.below(4) == 0)
        info["backdrop_path"] = s(backdrop);
    else
        info["backdrop_path"] = json::array({s(backdrop)});
    info["youtube_trailer"] = "";
    info["episode_run_time"] = "45";
    info["category_id"] = item.categoryId.isEmpty() ? json(nullptr) : json(item.categoryId.toStdString());

    // Season keys: usually 1..n; some series jump to "10" (a special season).
    QList<int> seasons;
    // Series 700001 always shows the oddities: seasons "1", "2", "10", and in season 1 an episode
    // without "episode_num" and stills that are null, "null" and relative.
    const bool showcase = index == 0;
    const int seasonCount = 1 + d.below(4);
    for (int sn = 1; sn <= seasonCount; ++sn)
        seasons.append(sn);
    // The draw stands on the left of || so it is made for the showcase too; the same holds for &&
    // in the next condition. Swapping the operands would skip a draw and change what follows.
    if (d.below(6) == 0 || showcase) {
        seasons = {1, 2, 10};
    }
    const bool reversed = d.below(6) == 0 && !showcase;
    json seasonList = json::array();
    json episodes = json::object();
    for (int season : std::as_const(seasons)) {
        const int count = 3 + d.below(8);
        json list = json::array();
        for (int n = 1; n <= count; ++n) {
            // Reversal changes only the order in the list: with 5 episodes they come as 5, 4, 3,
            // 2, 1, each with its own number and id.
            const int e = reversed ? count + 1 - n : n;
            // Packs series, season and episode into one number: index 3, season 2, episode 7 is
            // 900003107. stream() and image() divide it apart again, so episodes must stay below
            // 50 and season * 50 + e below 1000.
            const qint64 episodeId = 900000000LL + qint64(index) * 1000 + season * 50 + e;
            json ep;
            ep["id"] = s(QString::number(episodeId));
            const bool special = showcase && season == 1 && e <= 4;
            // One of 20 draws leaves the number out, five send it as text and 14 as a number.
            int numberForm = d.below(20);
            if (special)
                numberForm = e == 1 ? 0 : 10;
            if (numberForm == 0) {
                // no "episode_num"
            } else if (numberForm < 6) {
                ep["episode_num"] = s(QString::number(e));
            } else {
                ep["episode_num"] = e;
            }
            ep["title"] = s(item.title + QString::asprintf(" - S%02dE%02d - ", season, e)
                            + QString::fromUtf16(kShows[d.below(std::size(kShows))]) + (d.below(8) == 0 ? u"  "_s : QString()));
            ep["container_extension"] = d.below(3) == 0 ? "mkv" : "mp4";
            json epInfo;
            const QByteArray still = "/t/p/w300/e" + QByteArray::number(episodeId) + ".jpg";
            int stillForm = d.below(10);
            // Episode 1 gets a full address, 2 a JSON null, 3 the text "null" and 4 a path without
            // host.
            if (special)
                stillForm = e == 1 ? 9 : e - 2;
            switch (stillForm) {
            case 0: epInfo["movie_image"] = nullptr; break;
            case 1: epInfo["movie_image"] = "null"; break;
            case 2: epInfo["movie_image"] = still.toStdString(); break;
            default: epInfo["movie_image"] = imageUrl(still).toStdString(); break;
            }
            const int seconds = (38 + d.below(20)) * 60 + d.below(60);
            switch (d.below(4)) {
            case 0: epInfo["duration_secs"] = seconds; break;
            case 1: epInfo["duration"] = s(hms(seconds)); break;
            default:
                epInfo["duration_secs"] = seconds;
                epInfo["duration"] = s(hms(seconds));
                break;
            }
            epInfo["plot"] = s(plotFor(item));
            epInfo["rating"] = d.below(3) == 0 ? "" : s(QString::number(5 + d.below(50) / 10.0, 'f', 1));
            ep["info"] = epInfo;
            ep["custom_sid"] = "";
            ep["added"] = s(QString::number(item.added + season * 86400 * 30 + e * 86400));
            ep["season"] = season;
            ep["direct_source"] = "";
            list.push_back(ep);
        }
        // Keyed by the season number as text; ordered_json keeps the insertion order, so the keys
        // follow the order of the seasons list.
        episodes[s(QString::number(season))] = list;
        seasonList.push_back(json{{"season_number", season},
                                  {"name", s(u"Temporada "_s + QString::number(season))},
                                  {"episode_count", s(QString::number(count))},
                                  {"cover", s(QString::fromUtf8(item.posterUrl))}});
    }
    return dump(json{{"seasons", seasonList}, {"info", info}, {"episodes", episodes}});
}

// Invents a schedule from the clock and the channel id without storing it. Each two-hour block and
// each programme start seed their own hash, so requests made at different times agree on the
// programmes they share.
QByteArray DemoServer::shortEpg(const Account &account, const QString &idText, int limit) const
{
    qint64 id = 0;
    const int index = parseId(idText, &id) ? m_lookup.indexForId(Kind::Live, id) : -1;
    if (index < 0 || index >= sizesFor(account).channels || index % 11 == 5)
        return "{\"epg_listings\":[]}";
    const bool plainTitles = index % 13 == 7;    // a provider that forgot to encode
    const bool missingStart = index % 17 == 3;   // the first element has no start time
    // Channels 1, 4, 7 and so on by index send Unix times as numbers, the rest as text.
    const bool numericTimes = index % 3 == 1;
    // Two-hour blocks, each cut into programmes of 30-minute slots by a pattern of its own.
    static const QList<QList<int>> patterns{{1, 1, 1, 1}, {2, 2}, {1, 3}, {4}, {2, 1, 1}, {1, 1, 2}};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    json listings = json::array();
    // Begins with the block that contains now. A later block lies wholly ahead and adds at least
    // one entry, so the loop reaches the limit.
    for (qint64 block = now / 7200; listings.size() < size_t(limit); ++block) {
        // Each pattern adds up to four slots, the full 7200 seconds; any other sum would leave a
        // gap or overlap with the next block.
        const QList<int> &pattern = patterns[int(DemoCatalog::mix(quint64(id) * 131 + quint64(block)) % quint64(patterns.size()))];
        qint64 start = block * 7200;
        for (int slots : pattern) {
            const qint64 stop = start + slots * 1800;
            // Programmes already over are left out, so the first entry is the one running now:
            // 5000 seconds into a {2, 2} block, the first ended at 3600 and the second leads the
            // list. The limit is checked again because a block can hold up to four programmes.
            if (stop > now && listings.size() < size_t(limit)) {
                const quint64 h = DemoCatalog::mix(quint64(id) * 977 + quint64(start));
                QString title = QString::fromUtf16(kShows[h % std::size(kShows)]);
                if (title == u"Madrugada de Cinema") {
                    const int movies = sizesFor(account).movies;
                    // Guards the remainder against a catalogue without movies.
                    if (movies > 0)
                        title += u": "_s + m_lookup.item(Kind::Movie, int((h >> 16) % quint64(movies))).title;
                }
                json entry;
                entry["id"] = s(QString::number(h % 1000000));
                entry["epg_id"] = s(QString::number(index + 1));
                entry["title"] = plainTitles ? s(title) : b64(title);
                entry["lang"] = "pt";
                entry["start"] = localTime(start);
                entry["end"] = localTime(stop);
                entry["description"] = b64(u"Programação de demonstração."_s);
                entry["channel_id"] = s(u"ch"_s + QString::number(id) + u".br"_s);
                // Just the first listed entry loses its start_timestamp; its "start" text stays.
                if (!(missingStart && listings.empty())) {
                    if (numericTimes)
                        entry["start_timestamp"] = start;
                    else
                        entry["start_timestamp"] = s(QString::number(start));
                }
                if (numericTimes)
                    entry["stop_timestamp"] = stop;
                else
                    entry["stop_timestamp"] = s(QString::number(stop));
                listings.push_back(entry);
            }
            start = stop;
        }
    }
    return dump(json{{"epg_listings", listings}});
}

// Returns the account, or null once it has sent the refusal itself; the caller must then return
// without answering again. An unknown user or one not on the provider gets 401, a wrong password
// or an unusable account 403.
const Account *DemoServer::authorise(const ExchangePtr &exchange, const QString &user, const QString &password)
{
    const Account *account = findAccount(user);
    if (!account || !account->onProvider) {
        exchange->send(HttpReply::text("Unauthorized\n", 401));
        return nullptr;
    }
    const bool usable = account->status.compare(u"active", Qt::CaseInsensitive) == 0
                        && (account->expiryNull || account->expiryDays > 0);
    if (account->password != password || !usable) {
        exchange->send(HttpReply::text("Forbidden\n", 403));
        return nullptr;
    }
    return account;
}

// Serves paths of the form kind/user/password/file. The segments are indexed directly, so the
// caller must pass at least four.
void DemoServer::stream(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    const QString kind = r.segments[0];
    const Account *account = authorise(exchange, r.segments[1], r.segments[2]);
    if (!account)
        return;
    const QString file = r.segments[3];
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString idText = dot < 0 ? file : file.left(dot);
    // Without a dot the extension is empty: a live request is then not found, while movie() falls
    // back to the MP4 data.
    const QString extension = dot < 0 ? QString() : file.mid(dot + 1);
    qint64 id = 0;
    if (!parseId(idText, &id)) {
        exchange->send(HttpReply::notFound());
        return;
    }
    const DemoCatalog::Sizes &sizes = sizesFor(*account);
    if (kind == u"live") {
        const int index = m_lookup.indexForId(Kind::Live, id);
        if (index < 0 || index >= sizes.channels) {
            exchange->send(HttpReply::notFound());
            return;
        }
        if (extension == u"ts") {
            // Providers hand live streams over to the host that serves them; here, the same server.
            exchange->send(HttpReply::redirect(r.origin + "/live-play/" + QByteArray::number(id) + ".ts?token="
                                               + liveToken(QString::number(id))));
        } else if (extension == u"m3u8") {
            // The channel id is in the segment path, but hlsSegment() does not read it: every
            // channel plays the same loop.
            exchange->send(HttpReply::text(m_media.livePlaylist("/hls/" + QByteArray::number(id) + '/'), 200,
                                           "application/vnd.apple.mpegurl"));
        } else {
            exchange->send(HttpReply::notFound());
        }
        return;
    }
    if (kind == u"movie") {
        const int index = m_lookup.indexForId(Kind::Movie, id);
        if (index < 0 || index >= sizes.movies) {
            exchange->send(HttpReply::notFound());
            return;
        }
    } else if (id < 900000000LL || (id - 900000000LL) / 1000 >= sizes.series) {
        // Any kind other than live and movie is taken as an episode. For 900003107 the division
        // gives 3, which must be below the account's series count.
        exchange->send(HttpReply::notFound());
        return;
    }
    QByteArray type;
    const QByteArray &data = m_media.movie(extension, &type);
    exchange->send(MediaLibrary::fileReply(data, type, r));
}

void DemoServer::hlsSegment(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    if (r.segments[0] == u"live-play" && r.segments.size() == 2 && r.segments[1].endsWith(u".ts")) {
        const QString id = r.segments[1].chopped(3);
        if (r.queryValue(u"token").toUtf8() != liveToken(id)) {
            exchange->send(HttpReply::text("Forbidden\n", 403));
            return;
        }
        // LiveStreamer keeps a reference to this library, so it must outlive the connection. The
        // object is created without a stored pointer because the socket is its parent and deletes
        // it.
        const MediaLibrary *media = &m_media;
        exchange->stream([media](QTcpSocket *socket) { new LiveStreamer(*media, socket); });
        return;
    }
    if (r.segments[0] == u"hls" && r.segments.size() == 3 && r.segments[2].endsWith(u".ts")) {
        bool ok = false;
        const qint64 k = r.segments[2].chopped(3).toLongLong(&ok);
        // One segment past the current one is allowed, which leaves room for a client slightly
        // ahead of the clock. Old numbers need no lower limit, as each segment is built on request
        // from the loop.
        if (!ok || k < 0 || k > m_media.liveSegmentNow() + 1) {
            exchange->send(HttpReply::notFound());
            return;
        }
        exchange->send(HttpReply::text(m_media.liveSegment(k), 200, "video/mp2t"));
        return;
    }
    exchange->send(HttpReply::notFound());
}

// Turns the path into an ImageSpec, from a logos path with a channel id or from four segments with
// the size third and the file name fourth, and lets m_images produce the bytes. The first letters
// of the file name choose the kind of picture.
void DemoServer::image(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    ImageSpec spec;
    if (r.segments[0] == u"logos") {
        qint64 id = 0;
        const QString file = r.segments.value(1);
        const int index = file.endsWith(u".png") && parseId(file.chopped(4), &id) ? m_lookup.indexForId(Kind::Live, id) : -1;
        if (r.segments.size() != 2 || index < 0) {
            exchange->send(HttpReply::notFound());
            return;
        }
        const ItemInfo item = m_lookup.item(Kind::Live, index);
        spec.shape = ImageSpec::Shape::ChannelLogo;
        spec.width = 256;
        spec.title = item.title;
        spec.colourSeed = quint64(id);
        spec.png = true;
    } else {
        if (r.segments.size() != 4) {
            exchange->send(HttpReply::notFound());
            return;
        }
        const QString size = r.segments[2];
        const QString file = r.segments[3];
        const qsizetype dot = file.lastIndexOf(u'.');
        const QString stem = dot < 0 ? file : file.left(dot);
        qint64 id = 0;
        // Writes the outer id as well as the item, and that id later seeds the colours. A false
        // result lets the chain go on to the next prefix.
        auto itemFor = [&](Kind kind, QStringView idText, ItemInfo *item) {
            const int index = parseId(idText.toString(), &id) ? m_lookup.indexForId(kind, id) : -1;
            if (index < 0)
                return false;
            *item = m_lookup.item(kind, index);
            return true;
        };
        ItemInfo item;
        if (stem.startsWith(u"m") && itemFor(Kind::Movie, QStringView(stem).mid(1), &item)) {
            spec.shape = ImageSpec::Shape::Poster;
            spec.title = item.title;
            spec.subtitle = QString::number(item.year);
        } else if (stem.startsWith(u"s") && itemFor(Kind::Series, QStringView(stem).mid(1), &item)) {
            spec.shape = ImageSpec::Shape::Poster;
            spec.title = item.title;
            spec.subtitle = u"Série · "_s + QString::number(item.year);
        } else if (stem.startsWith(u"b-m") && itemFor(Kind::Movie, QStringView(stem).mid(3), &item)) {
            spec.shape = ImageSpec::Shape::Backdrop;
            spec.title = item.title;
            spec.subtitle = genreText(item);
        } else if (stem.startsWith(u"b-s") && itemFor(Kind::Series, QStringView(stem).mid(3), &item)) {
            spec.shape = ImageSpec::Shape::Backdrop;
            spec.title = item.title;
            spec.subtitle = genreText(item);
        } else if (stem.startsWith(u"e") && parseId(stem.mid(1), &id) && id >= 900000000LL) {
            spec.shape = ImageSpec::Shape::Still;
            // Undoes the packing from seriesInfo(): 3107 is series 3, and its remainder 107 is
            // season 2, episode 7.
            const qint64 local = id - 900000000LL;
            const int seriesIndex = int(local / 1000);
            const int season = int(local % 1000) / 50;
            const int episode = int(local % 50);
            if (seriesIndex < m_lookup.count(Kind::Series))
                spec.title = m_lookup.item(Kind::Series, seriesIndex).title;
            spec.subtitle = QString::asprintf("Temporada %d · Episódio %d", season, episode);
        } else if (stem.startsWith(u"L") && file.endsWith(u".png")) {
            spec.shape = ImageSpec::Shape::TitleLogo;
            spec.title = QString::fromUtf8(QByteArray::fromBase64(stem.mid(1).toUtf8(), QByteArray::Base64UrlEncoding));
            spec.png = true;
            // A title has no numeric id, so its hash takes that place and the same title keeps the
            // same colours.
            id = qint64(DemoCatalog::stableHash(spec.title) >> 1);
            if (spec.title.isEmpty()) {
                exchange->send(HttpReply::notFound());
                return;
            }
        } else {
            exchange->send(HttpReply::notFound());
            return;
        }
        // Has to follow the choice of shape, since the width depends on both; 0 marks a size it
        // does not know and ends in not found.
        spec.width = ImageService::widthForSize(size, spec.shape);
        spec.colourSeed = quint64(id);
        if (spec.width == 0) {
            exchange->send(HttpReply::notFound());
            return;
        }
    }
    const QByteArray type = spec.png ? "image/png" : "image/jpeg";
    // The callback copies exchange and type, because the locals here may be gone when the picture
    // is ready. 86400 seconds let clients keep it for one day.
    m_images.get(spec, exchange->socket(), [exchange, type](QByteArray bytes) {
        HttpReply reply = HttpReply::text(std::move(bytes), 200, type);
        reply.headers.emplaceBack("Cache-Control", "public, max-age=86400");
        exchange->send(std::move(reply));
    });
}

} // namespace Demo
