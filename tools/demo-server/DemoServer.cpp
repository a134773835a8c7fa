/*
 * Runs a demo provider and backend on two loopback addresses and lets a tester spoil its answers
 * on purpose. A request is copied, matched to a fault, wrapped with that fault in an Exchange and
 * then routed by path; paths under /_control/ skip the fault step and change or show the shared
 * rule list, speed test and request log instead. Catalog bodies are built in worker threads and
 * kept, with callers for the same body sharing one build. start() has to succeed first, because
 * the catalog cache and the picture origin depend on the port it obtains.
 */
#include "DemoServer.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace Demo {

namespace {

// Upper bound for m_requestLog; log() drops the oldest entries beyond it, so a long run does not
// grow the log without end.
constexpr size_t kRequestLogSize = 2000;

// Joins the numbers with "/" so that neighbours cannot run together: sizes 1 and 23 would
// otherwise read the same as 12 and 3. The default sizes with seed 1 and VodStreams give
// "300/2000/400/1/3".
QByteArray sizesKey(const DemoCatalog::Sizes &s, quint64 seed, DemoCatalog::Section section)
{
    return QByteArray::number(s.channels) + '/' + QByteArray::number(s.movies) + '/' + QByteArray::number(s.series) + '/'
        + QByteArray::number(seed) + '/' + QByteArray::number(int(section));
}

} // namespace

// ---- Catalog cache ----

CatalogCache::CatalogCache(QByteArray imageOrigin, quint64 seed, QObject *parent)
    : QObject(parent)
    , m_origin(std::move(imageOrigin))
    , m_seed(seed)
{
}

// Calls `done` before returning when the bytes are ready, and otherwise later from the event loop,
// so callers must cope with both. A later call is dropped if `context` has been destroyed by then,
// which is why `context` should be the object `done` relies on.
void CatalogCache::get(const DemoCatalog::Sizes &sizes, DemoCatalog::Section section, QObject *context,
                       std::function<void(const QByteArray &)> done)
{
    const QByteArray key = sizesKey(sizes, m_seed, section);
    auto ready = m_ready.constFind(key);
    if (ready != m_ready.constEnd()) {
        done(*ready);
        return;
    }
    QPointer<QObject> guard(context);
    auto callback = [guard, done = std::move(done)](const QByteArray &bytes) {
        if (guard)
            done(bytes);
    };
    // A build for this key is already running, so the caller joins its waiting list and no second
    // worker starts.
    auto pending = m_pending.find(key);
    if (pending != m_pending.end()) {
        pending->append(std::move(callback));
        return;
    }
    // The entry doubles as the mark that a build is running, so it must exist before control
    // returns to the event loop and another get() can come in.
    m_pending.insert(key, {std::move(callback)});
    DemoCatalog::Options options;
    options.sizes = sizes;
    options.seed = m_seed;
    options.imageOrigin = m_origin;
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    // With `this` as context the lambda runs in the cache's own thread, so the worker never
    // touches m_ready or m_pending and no lock is needed. Connecting before setFuture() makes sure
    // that even a very quick build is noticed.
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, key] {
        const QByteArray bytes = watcher->result();
        watcher->deleteLater();
        // Store first, then take the list out, then call. A callback that asks for the same key
        // again finds it ready, and one that asks for another key may change m_pending without
        // disturbing the loop.
        m_ready.insert(key, bytes);
        const auto waiting = m_pending.take(key);
        for (const auto &fn : waiting)
            fn(bytes);
    });
    // The options and the section are captured by value because this call's locals are gone while
    // the worker still runs.
    watcher->setFuture(QtConcurrent::run([options, section] { return DemoCatalog::sectionJson(section, options); }));
}

// ---- Fault rules ----

QJsonObject FaultRule::toJson() const
{
    // "times" shows the answers still left, not the number first asked for, since faultFor()
    // counts `remaining` down.
    QJsonObject o{{u"id"_s, id}, {u"fault"_s, faultKindName(fault.kind)}, {u"delay_ms"_s, fault.delayMs},
                  {u"times"_s, remaining}};
    if (fault.kind == FaultKind::Cut || fault.kind == FaultKind::Close)
        o.insert(u"after_ms"_s, fault.afterMs);
    if (!path.isEmpty())
        o.insert(u"path"_s, path);
    // Written even when the action is "", because a missing key means any action while an empty
    // one means requests without an action. fromJson() draws the same line with contains().
    if (!anyAction)
        o.insert(u"action"_s, action);
    if (!user.isEmpty())
        o.insert(u"user"_s, user);
    if (fault.kind == FaultKind::Status)
        o.insert(u"status"_s, fault.status);
    return o;
}

// Fills a local rule and copies it to `rule` only at the end, so the caller's rule is untouched on
// failure. The id stays 0 here; addFault() hands it out.
bool FaultRule::fromJson(const QJsonObject &o, FaultRule *rule, QString *error)
{
    FaultRule r;
    r.path = o.value(u"path"_s).toString();
    if (o.contains(u"action"_s)) {
        r.anyAction = false;
        r.action = o.value(u"action"_s).toString();
    }
    r.user = o.value(u"user"_s).toString();
    bool ok = true;
    r.fault.kind = faultKindFromName(o.value(u"fault"_s).toString(u"none"_s), &ok);
    if (!ok) {
        *error = u"unknown fault: "_s + o.value(u"fault"_s).toString();
        return false;
    }
    // A missing status becomes 500. The range is checked for every kind of fault, and a bad status
    // is refused, whereas the times below are clamped: a delay_ms of 900000 becomes 600000.
    r.fault.status = o.value(u"status"_s).toInt(500);
    if (r.fault.status < 100 || r.fault.status > 599) {
        *error = u"status must be 100..599"_s;
        return false;
    }
    r.fault.delayMs = qBound(0, o.value(u"delay_ms"_s).toInt(0), 600000);
    r.fault.afterMs = qBound(0, o.value(u"after_ms"_s).toInt(5000), 600000);
    // The default applies only when "segments" is missing or not a list; an empty list stays
    // empty.
    for (const QJsonValue &segment : o.value(u"segments"_s).toArray(QJsonArray{u"file:///dev/zero"_s}))
        r.fault.segments.append(segment.toString().toUtf8());
    r.remaining = o.value(u"times"_s).toInt(-1);
    // Zero has to be refused because faultFor() only counts down values above 0, so such a rule
    // would never run out.
    if (r.remaining == 0) {
        *error = u"times must be positive or -1"_s;
        return false;
    }
    *rule = r;
    return true;
}

// ---- Server ----

DemoServer::DemoServer(ServerSettings settings, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_settings(std::move(settings))
    , m_lookup([this] {
        // Takes the larger of both catalogs per kind, so an index valid in either is valid here.
        // With the default sizes that is 50000 channels, 250000 movies and 20000 series.
        // m_settings is declared before m_lookup and is therefore already set.
        DemoCatalog::Options o;
        o.seed = m_settings.seed;
        o.sizes.channels = qMax(m_settings.sizes.channels, m_settings.bigSizes.channels);
        o.sizes.movies = qMax(m_settings.sizes.movies, m_settings.bigSizes.movies);
        o.sizes.series = qMax(m_settings.sizes.series, m_settings.bigSizes.series);
        return o;
    }())
{
    m_speedTest.setRateMbps(m_settings.speedRateMbps);
    connect(&m_closer, &QTcpServer::newConnection, this, [this] {
        // Empties the whole queue, as several connections may be waiting when the signal arrives.
        // abort() closes at once without waiting for data.
        while (QTcpSocket *s = m_closer.nextPendingConnection()) {
            s->abort();
            s->deleteLater();
        }
    });
}

bool DemoServer::start(quint16 port, QString *error)
{
    if (!m_media.load(m_settings.mediaDirectory, error))
        return false;
    // 127.0.0.1 picks the port; 127.0.0.2 (the reserve address) must get the same one, so a port
    // taken there means trying another.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto *primary = new QTcpServer(this);
        if (!primary->listen(QHostAddress::LocalHost, port)) {
            *error = u"cannot listen on 127.0.0.1:"_s + QString::number(port) + u": "_s + primary->errorString();
            delete primary;
            return false;
        }
        auto *reserve = new QTcpServer(this);
        if (!reserve->listen(QHostAddress(u"127.0.0.2"_s), primary->serverPort())) {
            delete reserve;
            delete primary;
            // A fixed port cannot be swapped for another, so it fails at once. Only port 0 goes
            // round again, with both sockets deleted first, and the system picks a new port.
            if (port != 0) {
                *error = u"cannot listen on 127.0.0.2:"_s + QString::number(port);
                return false;
            }
            continue;
        }
        m_port = primary->serverPort();
        bind(primary);
        bind(reserve);
        break;
    }
    // Still 0 only when all 20 attempts found the port taken on the second address.
    if (m_port == 0) {
        *error = u"no port free on both 127.0.0.1 and 127.0.0.2"_s;
        return false;
    }
    if (!m_closer.listen(QHostAddress::LocalHost, 0)) {
        *error = u"cannot open the closing server: "_s + m_closer.errorString();
        return false;
    }
    m_deadPort = m_closer.serverPort();
    m_speedTest.setPort(m_port);
    const QByteArray origin = "http://127.0.0.1:" + QByteArray::number(m_port);
    m_catalogs = new CatalogCache(origin, m_settings.seed, this);
    // The generator was built before the port was known, so it is rebuilt with the same sizes and
    // seed but the real origin, which its picture addresses need.
    DemoCatalog::Options lookup = m_lookup.options();
    lookup.imageOrigin = origin;
    m_lookup = DemoCatalog::Generator(lookup);
    return true;
}

bool DemoServer::addFault(const QJsonObject &object, QString *error)
{
    FaultRule rule;
    if (!FaultRule::fromJson(object, &rule, error))
        return false;
    // Ids count up and are not reused after a rule is gone. Appending matters too: the first
    // matching rule wins, so older rules go before newer ones.
    rule.id = m_nextFaultId++;
    m_faults.append(rule);
    return true;
}

bool DemoServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpRequest copy = HttpRequest::from(request, socket);
    // Control requests carry an empty fault and are neither logged nor counted. A rule that hits
    // every path can therefore still be removed through /_control/faults.
    if (copy.path.startsWith("/_control/")) {
        auto exchange = std::make_shared<Exchange>(std::move(copy), socket, Fault{});
        control(exchange);
        return true;
    }
    QString user;
    // Must come before the move below, which empties `copy`. It may also use up one answer of a
    // rule, so call it once per request.
    const Fault fault = faultFor(copy, &user);
    auto exchange = std::make_shared<Exchange>(std::move(copy), socket, fault);
    // Taken on arrival, while the entry is written when onAnswered runs, so "seq" gives the order
    // of arrival even where the log's order differs.
    const qint64 seq = ++m_requestSeq;
    Exchange *raw = exchange.get();
    // Captures the plain pointer because the callback is stored in the exchange itself; a shared
    // pointer there would keep the exchange alive forever.
    exchange->onAnswered = [this, raw, user, fault, seq](int status) { log(seq, raw->request(), user, status, fault); };
    dispatch(exchange);
    return true;
}

void DemoServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Exchange::writeReply(socket, HttpReply::notFound(), request.method() == QHttpServerRequest::Method::Head);
}

// Looks for the name in the query, then in a path such as /movie/ana/pw/7.mp4 (giving "ana"), then
// in a POST body. A body that is not a JSON object gives an empty name, which only rules without a
// user match.
QString DemoServer::requestUser(const HttpRequest &request) const
{
    if (request.hasQuery(u"username"))
        return request.queryValue(u"username");
    if (request.segments.size() >= 4
        && (request.segments[0] == u"live" || request.segments[0] == u"movie" || request.segments[0] == u"series"))
        return request.segments[1];
    if (request.method == "POST") {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        return body.value(u"username"_s).toString();
    }
    return {};
}

Fault DemoServer::faultFor(const HttpRequest &request, QString *user)
{
    *user = requestUser(request);
    Fault fault;
    // A redirect loop keeps looping whatever chose it first.
    if (request.hasQuery(u"_hop")) {
        fault.kind = FaultKind::RedirectLoop;
        return fault;
    }
    // Faults asked for in the query beat the stored rules and leave their counts alone. An unknown
    // name becomes None, so a `_delay` next to it still works; a `_status` of 700 is clamped to
    // 599.
    if (request.hasQuery(u"_fault") || request.hasQuery(u"_delay")) {
        bool ok = true;
        fault.kind = faultKindFromName(request.queryValue(u"_fault"), &ok);
        if (!ok)
            fault.kind = FaultKind::None;
        fault.status = qBound(100, request.hasQuery(u"_status") ? request.queryValue(u"_status").toInt() : 500, 599);
        fault.delayMs = qBound(0, request.queryValue(u"_delay").toInt(), 600000);
        if (request.hasQuery(u"_after"))
            fault.afterMs = qBound(0, request.queryValue(u"_after").toInt(), 600000);
        return fault;
    }
    const QString path = QString::fromUtf8(request.path);
    const QString action = request.queryValue(u"action");
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // A plain text prefix, not whole segments: "/live" also hits "/live-play/...". An empty
        // prefix hits every path.
        if (!path.startsWith(it->path))
            continue;
        // A rule that names an action applies to /player_api.php alone, so a rule for the empty
        // action does not hit every other path without one.
        if (!it->anyAction && (action != it->action || request.path != "/player_api.php"))
            continue;
        if (!it->user.isEmpty() && it->user != *user)
            continue;
        // Copied before the count, since erase() destroys the rule and ends the iterator's use.
        // With "times" 2 the first hit leaves 1 and the second removes the rule; -1 is never
        // counted.
        fault = it->fault;
        if (it->remaining > 0 && --it->remaining == 0)
            m_faults.erase(it);
        return fault;
    }
    return fault;
}

void DemoServer::log(qint64 seq, const HttpRequest &request, const QString &user, int status, const Fault &fault)
{
    QJsonObject entry{{u"seq"_s, double(seq)},
                      {u"method"_s, QString::fromLatin1(request.method)},
                      {u"path"_s, QString::fromUtf8(request.path)},
                      {u"target"_s, QString::fromUtf8(request.redactedTarget())},
                      {u"status"_s, status}};
    if (request.hasQuery(u"action"))
        entry.insert(u"action"_s, request.queryValue(u"action"));
    if (!user.isEmpty())
        entry.insert(u"user"_s, user);
    // An active fault of kind None only holds the answer back, so it is logged as "delay".
    if (fault.active())
        entry.insert(u"fault"_s, fault.kind == FaultKind::None ? u"delay"_s : faultKindName(fault.kind));
    m_requestLog.push_back(entry);
    while (m_requestLog.size() > kRequestLogSize)
        m_requestLog.pop_front();
    if (m_settings.verbose) {
        // The temporary byte arrays behind these pointers live until the whole fprintf statement
        // ends; do not move the pointers into variables before it.
        std::fprintf(stderr, "[demo-server] %s %s -> %d%s\n", request.method.constData(),
                     request.redactedTarget().constData(), status,
                     fault.active() ? qPrintable(u" (fault "_s + (fault.kind == FaultKind::None ? u"delay"_s : faultKindName(fault.kind)) + u')') : "");
    }
}

void DemoServer::control(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    const QString what = r.segments.value(1);
    if (what == u"health") {
        exchange->send(HttpReply::json(QJsonDocument(QJsonObject{{u"ok"_s, true}, {u"port"_s, m_port}})
                                           .toJson(QJsonDocument::Compact)));
        return;
    }
    if (what == u"faults") {
        if (r.method == "DELETE") {
            // Falls through to the listing below, so a DELETE answers with the now empty list.
            m_faults.clear();
        } else if (r.method == "POST") {
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(r.body, &parseError);
            QList<QJsonObject> rules;
            if (doc.isArray()) {
                for (const QJsonValue &v : doc.array())
                    rules.append(v.toObject());
            } else if (doc.isObject()) {
                rules.append(doc.object());
            } else {
                exchange->send(HttpReply::message(400, u"body must be a JSON object or list: "_s + parseError.errorString()));
                return;
            }
            QJsonArray ids;
            for (const QJsonObject &rule : std::as_const(rules)) {
                QString error;
                if (!addFault(rule, &error)) {
                    exchange->send(HttpReply::message(400, error));
                    return;
                }
                // Relies on addFault() appending the rule it has just accepted.
                ids.append(m_faults.last().id);
            }
            exchange->send(HttpReply::json(QJsonDocument(QJsonObject{{u"ids"_s, ids}}).toJson(QJsonDocument::Compact)));
            return;
        } else if (r.method != "GET") {
            exchange->send(HttpReply::message(405, u"GET, POST or DELETE"_s));
            return;
        }
        QJsonArray list;
        for (const FaultRule &rule : std::as_const(m_faults))
            list.append(rule.toJson());
        exchange->send(HttpReply::json(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        return;
    }
    if (what == u"speedtest") {
        if (r.method == "POST") {
            QString error;
            // After a successful change the POST goes on to the same answer as a GET, so the
            // caller sees the resulting state.
            if (!m_speedTest.configure(QJsonDocument::fromJson(r.body).object(), &error)) {
                exchange->send(HttpReply::message(400, error));
                return;
            }
        } else if (r.method != "GET") {
            exchange->send(HttpReply::message(405, u"GET or POST"_s));
            return;
        }
        exchange->send(HttpReply::json(QJsonDocument(m_speedTest.state()).toJson(QJsonDocument::Compact)));
        return;
    }
    if (what == u"requests") {
        // Cleared before the list is built, so a DELETE answers with an empty list and does not
        // return the removed entries.
        if (r.method == "DELETE")
            m_requestLog.clear();
        QJsonArray list;
        for (const QJsonObject &entry : m_requestLog)
            list.append(entry);
        exchange->send(HttpReply::json(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        return;
    }
    exchange->send(HttpReply::notFound());
}

// The first match wins. Stream paths need exactly four segments, such as /live/user/password/file;
// with any other number they fall through to the end. The speed test is asked last, and a false
// from its handle() leads to the 404.
void DemoServer::dispatch(const ExchangePtr &exchange)
{
    const HttpRequest &r = exchange->request();
    const QString first = r.segments.value(0);
    if (first == u"api") {
        backend(exchange);
    } else if (r.path == "/player_api.php") {
        playerApi(exchange);
    } else if ((first == u"live" || first == u"movie" || first == u"series") && r.segments.size() == 4) {
        stream(exchange);
    } else if (first == u"live-play" || first == u"hls") {
        hlsSegment(exchange);
    } else if ((first == u"t" && r.segments.value(1) == u"p") || first == u"logos") {
        image(exchange);
    } else if (r.path == "/") {
        exchange->send(HttpReply::json(
            "{\"name\":\"pelmox-demo-server\",\"backend\":\"/api\",\"player_api\":\"/player_api.php\"}"));
    } else if (!m_speedTest.handle(exchange)) {
        exchange->send(HttpReply::notFound());
    }
}

} // namespace Demo
