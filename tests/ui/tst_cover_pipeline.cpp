// The cover file cache and memory pipeline against a loopback server.

#include "LoopbackHttpServer.h"
#include "TempDataHome.h"

#include "storage/AppDataDir.h"
#include "ui/CoverNaming.h"
#include "ui/CoverPipeline.h"
#include "ui/MemoryImageCache.h"

#include <QBuffer>
#include <QCoroTask>
#include <QImage>
#include <QThreadPool>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// Runs a coroutine to its end inside the test's event loop.
template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    task.then([&result](T value) { result = std::move(value); });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 30000))
        qFatal("coroutine did not finish");
    return std::move(*result);
}

void awaitVoid(QCoro::Task<void> task)
{
    bool done = false;
    task.then([&done] { done = true; });
    if (!QTest::qWaitFor([&done] { return done; }, 30000))
        qFatal("coroutine did not finish");
}

QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x23, 0xD3, 0xF6));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// Cover addresses on a loopback server, over kept-alive connections as image hosts answer:
///   /img/<w>x<h>[...]  a PNG of that size          /missing  404
///   /garbage           200 with bytes that are no image   /empty  200 with an empty body
///   /huge              200 announcing 100 MiB
///   /slow/...          like /img/... but answered after `slowMs`
struct CoverServer
{
    int slowMs = 300;
    LoopbackHttpServer http{[this](const LoopbackHttpServer::Request &request) { return answer(request); }};

    QString url(const QString &path) const { return http.url(path); }
    int hits(const QString &path) const { return http.countPath(path.toUtf8()); }
    int total() const { return int(http.requests().size()); }
    int peakOpen() const { return http.peakOpen(); }
    QByteArray userAgent(int i) const { return http.requests().value(i).header("User-Agent"); }

    LoopbackHttpServer::Response answer(const LoopbackHttpServer::Request &request) const
    {
        const QString path = QString::fromUtf8(request.path);
        const bool slow = path.startsWith(u"/slow/");
        const QString imagePath = slow ? path.mid(5) : path;
        LoopbackHttpServer::Response response = LoopbackHttpServer::Response::of(200, "image/png", {}, slow ? slowMs : 0);
        response.keepAlive = true;
        if (imagePath.startsWith(u"/img/")) {
            const QStringList size = imagePath.mid(5).section(u'.', 0, 0).section(u'-', 0, 0).split(u'x');
            response.body = png(size.value(0).toInt(), size.value(1).toInt());
        } else if (path == u"/garbage") {
            response.body = "this is not a picture at all";
        } else if (path == u"/huge") {
            response.raw = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 104857600\r\n\r\n"
                + png(10, 10);
        } else if (path != u"/empty") {
            response.status = 404;
            response.body = "not here";
        }
        return response;
    }
};

} // namespace

class TestCoverPipeline : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<CoverServer> m_server;
    CoverPipeline &pipeline() { return CoverPipeline::instance(); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempDataHome>();
        AppDataDir::resetForTests();
        pipeline().resetForTests();
        m_server = std::make_unique<CoverServer>();
        QVERIFY(m_server->http.port() != 0);
    }
    void cleanup()
    {
        m_server.reset();
        m_home.reset();
    }

    // A long scroll through a large catalog writes covers much faster than the hourly trim: the folder
    // is trimmed as soon as a quarter of its limit has been written.
    void trimsByBytesWritten()
    {
        const qint64 cover = png(400, 600).size();
        const qint64 limit = 3 * cover;
        QSignalSpy trimmed(&pipeline(), &CoverPipeline::cacheTrimmed);
        pipeline().startCacheTrim(limit);
        for (int i = 0; i < 12; ++i)
            QVERIFY(await(pipeline().load(m_server->url(u"/img/400x600-%1.png"_s.arg(i)), 100)).ok());
        const auto folderBytes = [] {
            qint64 bytes = 0;
            const QFileInfoList files = QDir(AppDataDir::path() + u"/capas"_s).entryInfoList(QDir::Files);
            for (const QFileInfo &file : files)
                bytes += file.size();
            return bytes;
        };
        QTRY_VERIFY(!trimmed.isEmpty() && folderBytes() <= limit);
        QVERIFY(folderBytes() > 0);
    }

    void downloadsDecodesAndKeepsTheFile()
    {
        const QString url = m_server->url(u"/img/600x900.png"_s);
        const CoverResult result = await(pipeline().load(url, 300));
        QVERIFY(result.ok());
        QCOMPARE(result.image.size(), QSize(300, 450)); // decoded at the asked width
        QCOMPARE(m_server->userAgent(0),
                 QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                            "Chrome/120.0.0.0 Safari/537.36"));

        // The file holds the picture exactly as downloaded, under its FNV-1a name in "capas".
        const QString path = AppDataDir::path() + u"/capas/"_s + coverFileName(url);
        QTRY_VERIFY(QFileInfo(path).size() > 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), png(600, 900));

        // In memory now: served without the network or the file.
        QVERIFY(!pipeline().cached(url, 300).isNull());
        MemoryImageCache::instance().clear();
        const CoverResult again = await(pipeline().load(url, 260));
        QCOMPARE(again.image.width(), 260);
        QCOMPARE(m_server->hits(u"/img/600x900.png"_s), 1); // the second load came from the file
    }

    void neverUpscales()
    {
        const CoverResult result = await(pipeline().load(m_server->url(u"/img/120x180.png"_s), 300));
        QVERIFY(result.ok());
        QCOMPARE(result.image.size(), QSize(120, 180));
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::addRow("404") << u"/missing"_s << u"capa 404"_s;
        QTest::addRow("empty body") << u"/empty"_s << u"capa 200"_s;
        QTest::addRow("not an image") << u"/garbage"_s << QString();
        QTest::addRow("more than a cover can be") << u"/huge"_s << u"capa larger than 33554432 bytes"_s;
        QTest::addRow("more pixels than a cover can have") << u"/img/9000x20.png"_s << u"capa: not a decodable image"_s;
    }
    void failuresLeaveNoFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        const QString url = m_server->url(path);
        const CoverResult result = await(pipeline().load(url, 300));
        QVERIFY(!result.ok());
        if (!error.isEmpty())
            QCOMPARE(result.error, error);
        const QString file = AppDataDir::path() + u"/capas/"_s + coverFileName(url);
        // An undecodable download is written, then removed; nothing stays in any case.
        QTRY_VERIFY(!QFile::exists(file));
        // Nor later: once the workers and the event loop have nothing left to do.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(file));
    }

    void undecodableCachedFileIsDeleted()
    {
        const QString url = m_server->url(u"/img/200x300.png"_s);
        QVERIFY(QDir().mkpath(AppDataDir::path() + u"/capas"_s));
        const QString file = AppDataDir::path() + u"/capas/"_s + coverFileName(url);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("broken bytes");
        }
        const CoverResult result = await(pipeline().load(url, 300));
        QVERIFY(!result.ok());
        QTRY_VERIFY(!QFile::exists(file));
        QCOMPARE(m_server->total(), 0);
        // The next load fetches it again.
        QVERIFY(await(pipeline().load(url, 300)).ok());
        QCOMPARE(m_server->hits(u"/img/200x300.png"_s), 1);
    }

    void zeroByteFileIsFetchedAgain()
    {
        const QString url = m_server->url(u"/img/200x300.png"_s);
        QVERIFY(QDir().mkpath(AppDataDir::path() + u"/capas"_s));
        const QString file = AppDataDir::path() + u"/capas/"_s + coverFileName(url);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(await(pipeline().load(url, 300)).ok());
        QCOMPARE(m_server->hits(u"/img/200x300.png"_s), 1);
        QTRY_VERIFY(QFileInfo(file).size() > 0);
    }

    void nothingIsRequestedForUnusableAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("empty") << QString();
        QTest::addRow("ftp") << u"ftp://127.0.0.1/capa.jpg"_s;
        QTest::addRow("relative") << u"/t/p/w500/capa.jpg"_s;
    }
    void nothingIsRequestedForUnusableAddresses()
    {
        QFETCH(QString, url);
        const CoverResult result = await(pipeline().load(url, 300));
        QVERIFY(!result.ok());
        QCOMPARE(m_server->total(), 0);
    }

    void sameCoverLoadsOnce()
    {
        const QString url = m_server->url(u"/slow/img/100x150.png"_s);
        int delivered = 0;
        for (int i = 0; i < 5; ++i)
            pipeline().request(url, 300, [&delivered](const CoverResult &r) { delivered += r.ok() ? 1 : 0; });
        QTRY_COMPARE(delivered, 5);
        QCOMPARE(m_server->hits(u"/slow/img/100x150.png"_s), 1);
    }

    void atMostTwelveDownloadsPerHost()
    {
        m_server->slowMs = 250;
        int delivered = 0;
        for (int i = 0; i < 30; ++i)
            pipeline().request(m_server->url(u"/slow/img/10x15-%1.png"_s.arg(i)), 100,
                               [&delivered](const CoverResult &) { ++delivered; });
        QTRY_COMPARE_WITH_TIMEOUT(delivered, 30, 20000);
        QCOMPARE(m_server->peakOpen(), CoverPipeline::maxConnectionsPerHost);
        QCOMPARE(pipeline().peakDownloads(), CoverPipeline::maxConnectionsPerHost);
    }

    void cancelledWaitingRequestsAreDropped()
    {
        m_server->slowMs = 600;
        QList<quint64> tickets;
        int delivered = 0;
        for (int i = 0; i < 20; ++i)
            tickets.append(pipeline().request(m_server->url(u"/slow/img/10x15-%1.png"_s.arg(i)), 100,
                                              [&delivered](const CoverResult &) { ++delivered; }));
        // Twelve go out at once; the other eight wait for a connection. Then every poster scrolls away.
        QTRY_COMPARE(m_server->total(), CoverPipeline::maxConnectionsPerHost);
        for (const quint64 t : tickets)
            pipeline().cancel(t);
        // The twelve end; had the waiting ones been kept, they would take the connections as they free.
        const QUrl server(m_server->url(u"/"_s));
        const QString host = server.host() + u':' + QString::number(server.port());
        QTRY_COMPARE(pipeline().activeDownloads(host), 0);
        QCoreApplication::processEvents();
        QCOMPARE(pipeline().activeDownloads(host), 0);
        QCOMPARE(m_server->total(), CoverPipeline::maxConnectionsPerHost);
        QCOMPARE(delivered, 0);
    }

    void backgroundCoversYieldToVisibleOnes()
    {
        m_server->slowMs = 300;
        const QUrl server(m_server->url(u"/"_s));
        const QString host = server.host() + u':' + QString::number(server.port());
        QList<CoverRequest> ahead;
        for (int i = 0; i < 12; ++i)
            ahead.append({m_server->url(u"/slow/img/30x45-ahead-%1.png"_s.arg(i)), 300});
        auto warming = pipeline().warmUp(ahead, 20s, {}, CoverPriority::Background);
        QTRY_COMPARE(m_server->total(), CoverPipeline::backgroundConnectionsPerHost);

        // What the user looks at gets the other connections at once, and goes before the fetch ahead.
        int visibleDone = 0;
        for (int i = 0; i < 10; ++i)
            pipeline().request(m_server->url(u"/slow/img/30x45-shown-%1.png"_s.arg(i)), 300,
                               [&visibleDone](const CoverResult &r) { visibleDone += r.ok() ? 1 : 0; });
        QTRY_COMPARE(pipeline().activeDownloads(host), CoverPipeline::maxConnectionsPerHost);
        QCOMPARE(pipeline().activeBackgroundDownloads(host), CoverPipeline::backgroundConnectionsPerHost);
        QTRY_COMPARE(visibleDone, 10);

        // A cover fetched ahead that comes into view leaves the background line.
        const QString waiting = m_server->url(u"/slow/img/30x45-ahead-5.png"_s);
        bool shown = false;
        pipeline().request(waiting, 300, [&shown](const CoverResult &r) { shown = r.ok(); });
        QTRY_VERIFY(shown);
        QVERIFY(pipeline().activeBackgroundDownloads(host) <= CoverPipeline::backgroundConnectionsPerHost);
        awaitVoid(std::move(warming));
        QCOMPARE(m_server->total(), 22);
    }

    void warmUpLoadsInBatchesWithinItsLimit()
    {
        m_server->slowMs = 300;
        QList<CoverRequest> pairs;
        pairs.append({QString(), 300});
        pairs.append({u"ftp://nowhere/x.jpg"_s, 300});
        for (int i = 0; i < 14; ++i)
            pairs.append({m_server->url(u"/slow/img/30x45-%1.png"_s.arg(i)), 300});

        // 14 loadable pairs: batches of 6, 6 and 2, each about 300 ms; a 450 ms limit passes while the
        // second batch loads (the first on a very slow machine), and no batch starts after it.
        awaitVoid(pipeline().warmUp(pairs, 450ms));
        const QUrl server(m_server->url(u"/"_s));
        const QString host = server.host() + u':' + QString::number(server.port());
        QTRY_COMPARE(pipeline().activeDownloads(host), 0);
        QCoreApplication::processEvents();
        QCOMPARE(pipeline().activeDownloads(host), 0);
        const int loaded = m_server->total();
        QVERIFY2(loaded == 6 || loaded == 12, qPrintable(QString::number(loaded)));
        for (int i = 0; i < loaded; ++i) // what was under way still lands in memory
            QVERIFY(!pipeline().cached(m_server->url(u"/slow/img/30x45-%1.png"_s.arg(i)), 300).isNull());

        // A full warm-up with time to spare loads everything.
        awaitVoid(pipeline().warmUp(pairs, 10s));
        QCOMPARE(m_server->total(), 14);
    }

    void warmUpStopsWithItsScreen()
    {
        m_server->slowMs = 150;
        QList<CoverRequest> pairs;
        for (int i = 0; i < 18; ++i)
            pairs.append({m_server->url(u"/slow/img/30x45-%1.png"_s.arg(i)), 300});
        auto screen = std::make_unique<QObject>();
        auto task = pipeline().warmUp(pairs, 10s, screen.get());
        QTRY_COMPARE(m_server->total(), 6); // the first batch is under way
        screen.reset();
        awaitVoid(std::move(task));
        QCOMPARE(m_server->total(), 6);
    }
};

QTEST_GUILESS_MAIN(TestCoverPipeline)
#include "tst_cover_pipeline.moc"
