// Prints "name: value unit" lines: how fast DemoCatalog builds the 250,000-movie list in-process,
// and how long the demo server takes to answer it over HTTP the first time (generation included)
// and once it is cached.

#include "DemoCatalog.h"
#include "DemoServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Times the generator by direct calls, then the movie list over HTTP through two identical
// requests. fetch runs a local event loop until the reply finishes, stores the body size in
// `bytes`, and returns the elapsed milliseconds, or -1 on a network error. The first request has
// to come before any other for that list, or it would not include generation.
qint64 fetch(QNetworkAccessManager &net, const QString &url, qint64 *bytes)
{
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = net.get(QNetworkRequest(QUrl(url)));
    *bytes = 0;
    // Counts and drops each chunk as it arrives, so the large body does not pile up in the reply;
    // what remains at the end is added after the loop.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, bytes] { *bytes += reply->readAll().size(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    *bytes += reply->readAll().size();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok ? timer.elapsed() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DemoServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    DemoCatalog::Options options;
    options.sizes = {50000, 250000, 20000};
    // Uses the server's own URL, so the in-process list can be compared in size with the served
    // one.
    options.imageOrigin = server.providerUrl().toUtf8();

    QElapsedTimer timer;
    timer.start();
    const QByteArray movies = DemoCatalog::sectionJson(DemoCatalog::Section::VodStreams, options);
    std::printf("demo_catalog_generate_250k_movies: %lld ms\n", static_cast<long long>(timer.elapsed()));
    std::printf("demo_catalog_250k_movies_size: %.1f MB\n", movies.size() / 1e6);
    timer.restart();
    // The result is discarded; only the time matters.
    DemoCatalog::sectionJson(DemoCatalog::Section::LiveStreams, options);
    std::printf("demo_catalog_generate_50k_channels: %lld ms\n", static_cast<long long>(timer.elapsed()));

    QNetworkAccessManager net;
    const QString url = server.providerUrl() + u"/player_api.php?username=grande&password=grande&action=get_vod_streams"_s;
    qint64 bytes = 0;
    const qint64 first = fetch(net, url, &bytes);
    std::printf("demo_server_first_serve_250k_movies: %lld ms\n", static_cast<long long>(first));
    const qint64 cached = fetch(net, url, &bytes);
    std::printf("demo_server_cached_serve_250k_movies: %lld ms\n", static_cast<long long>(cached));
    // fetch resets the count, so this is the second reply's size. Lengths are compared, not
    // contents, and a mismatch does not change the exit code.
    std::printf("demo_server_250k_movies_bytes_match: %d bool\n", bytes == movies.size() ? 1 : 0);
    return first < 0 || cached < 0 ? 1 : 0;
}
