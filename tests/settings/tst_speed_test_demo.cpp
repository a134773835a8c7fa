// The connection test against the demo server's two speed-test services, with shortened phases: which
// service answers, with how many downloads and which token, the fallback paths, the rate rule and
// that no connection stays open.

#include "base/RequestError.h"
#include "settings/SpeedTest.h"

#include "AwaitTask.h"
#include "DemoControl.h"
#include "LoopbackHttpServer.h"
#include "DemoServerProcess.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs the connection test against the demo server and checks the result together with a trace of
// how it was reached. Helpers shorten the phases, set the server's limits and read its request
// log. The run first gets a token, then tries Fast and turns to Cloudflare when Fast fails, and
// the trace records token, service, number of downloads and the reason Fast was given up. The
// limits live in the server process, so they are set back before each test.
const QString kPageToken = u"pelmoxDemoSpeedToken"_s;
// Handed to the run through the settings. It has to differ from the page's token, since the trace
// is compared with one or the other to tell which way was taken.
const QString kFallbackToken = u"ZkR0cWxNbnBYc1RyVmJ3ZUthTHlPdWpo"_s;

} // namespace

class TestSpeedTest : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;

    // Both services share one base address, so the request paths alone tell them apart on the
    // server. A run of 1200 ms with 300 ms of warm-up leaves about 900 ms that count.
    SpeedTestSettings demoSettings() const
    {
        SpeedTestSettings s;
        s.fastWebUrl = m_server.providerUrl() + u"/fast/"_s;
        s.fastApiUrl = m_server.providerUrl();
        s.cloudflareUrl = m_server.providerUrl();
        s.fallbackToken = kFallbackToken;
        s.headerTimeout = 3s;
        s.bodyTimeout = 3s;
        s.warmUp = 300ms;
        s.duration = 1200ms;
        s.minimumWindow = 300ms;
        s.downloadBytes = 4 * 1024 * 1024;
        return s;
    }

    // A failing QVERIFY in here returns from this helper and not from its caller, which goes on
    // although the test is already marked as failed.
    void configure(const QJsonObject &speedTest)
    {
        bool ok = false;
        DemoControl::call(m_server.providerUrl() + u"/_control/speedtest"_s, "POST",
                          QJsonDocument(speedTest).toJson(QJsonDocument::Compact), &ok);
        QVERIFY(ok);
    }

    // Gives -1 when the answer is unreadable or lacks the field, so a failed query cannot be taken
    // for zero open streams.
    int streaming() const
    {
        return QJsonDocument::fromJson(DemoControl::call(m_server.providerUrl() + u"/_control/speedtest"_s, "GET"))
            .object()
            .value(u"streaming"_s)
            .toInt(-1);
    }

    /// Downloaders seen by the server in Cloudflare requests: the "i" index is downloader × 1000 + count.
    QSet<int> cloudflareDownloaders() const
    {
        const QJsonArray log =
            QJsonDocument::fromJson(DemoControl::call(m_server.providerUrl() + u"/_control/requests"_s, "GET")).array();
        static const QRegularExpression down(u"^/__down\\?bytes=(\\d+)&i=(\\d+)$"_s);
        QSet<int> downloaders;
        for (const QJsonValue &entry : log) {
            const QRegularExpressionMatch m = down.match(entry.toObject().value(u"target"_s).toString());
            // Requests for at most one byte are not counted as downloads. For the rest an index of
            // 3002 belongs to downloader 3, and the set counts that downloader once however many
            // bodies it fetched.
            if (m.hasMatch() && m.captured(1).toLongLong() > 1)
                downloaders.insert(m.captured(2).toInt() / 1000);
        }
        return downloaders;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        DemoControl::reset(m_server.providerUrl());
        // Limits set by one test, such as the download counts, must not reach the next one.
        configure({{u"rate_mbps"_s, 0}, {u"fast_downloads"_s, -1}, {u"cloudflare_downloads"_s, -1}});
    }

    // The rule is bytes × 8 divided by the window, where the window is the elapsed time less 2000
    // ms of warm-up but at least 2000 ms. The result has one decimal.
    void rateRule_data()
    {
        QTest::addColumn<qint64>("transferred");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<double>("mbps");
        // The window is 10000 - 2000 = 8000 ms, and 400 megabits in 8 s are 50 Mbps.
        QTest::addRow("50 MB after the warm-up of a 10 s run") << qint64(50000000) << qint64(10000) << 50.0;
        QTest::addRow("all done in 3 s: window 2000 ms, not 1000") << qint64(1000000) << qint64(3000) << 4.0;
        // Less than the warm-up has passed, so the subtraction would be negative; the minimum of
        // 2000 ms applies and 8 megabits in 2 s give 4.0.
        QTest::addRow("all done before the warm-up ended") << qint64(1000000) << qint64(1500) << 4.0;
        QTest::addRow("one decimal") << qint64(1015625) << qint64(4000) << 4.1; // 4.0625
        QTest::addRow("a half rounds away from zero") << qint64(62500) << qint64(4000) << 0.3; // 0.25
        // A negative byte count gives 0.0 and not a negative rate.
        QTest::addRow("fewer bytes than at the mark") << qint64(-5) << qint64(10000) << 0.0;
    }
    void rateRule()
    {
        QFETCH(qint64, transferred);
        QFETCH(qint64, elapsedMs);
        QFETCH(double, mbps);
        QCOMPARE(downloadMbps(transferred, elapsedMs), mbps);
    }

    // Ten streams are two downloads for each of five Fast targets, while Cloudflare uses six. The
    // token and the reason for leaving Fast stay in the trace even when the whole test fails.
    void choosesService_data()
    {
        QTest::addColumn<QString>("page");          // path of the Fast page
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<int>("fastDownloads");     // -1: no limit
        QTest::addColumn<int>("cloudflareDownloads");
        QTest::addColumn<QString>("service");       // empty: the test fails
        QTest::addColumn<int>("streams");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("fastFailure");

        const QJsonArray none;
        QTest::addRow("Fast, token from its page")
            << u"/fast/"_s << none << -1 << -1 << u"fast"_s << 10 << kPageToken << QString();
        // A missing token page is not a failure of Fast: the run goes on with the fallback token
        // and the failure text stays empty.
        QTest::addRow("no token page: the fallback token")
            << u"/sem-pagina/"_s << none << -1 << -1 << u"fast"_s << 10 << kFallbackToken << QString();
        QTest::addRow("API answers 403: Cloudflare with 6 downloads")
            << u"/fast/"_s
            << QJsonArray{QJsonObject{{u"path"_s, u"/netflix/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 403}}}
            << -1 << -1 << u"cloudflare"_s << 6 << kPageToken << u"HTTP 403"_s;
        QTest::addRow("no Fast download delivers: sem dados, then Cloudflare")
            << u"/fast/"_s << none << 0 << -1 << u"cloudflare"_s << 6 << kPageToken << u"sem dados"_s;
        QTest::addRow("both services deliver nothing: the test fails")
            << u"/fast/"_s << none << 0 << 0 << QString() << 6 << kPageToken << u"sem dados"_s;
    }
    void choosesService()
    {
        QFETCH(QString, page);
        QFETCH(QJsonArray, faults);
        QFETCH(int, fastDownloads);
        QFETCH(int, cloudflareDownloads);
        QFETCH(QString, service);
        QFETCH(int, streams);
        QFETCH(QString, token);
        QFETCH(QString, fastFailure);

        for (const QJsonValue &fault : faults)
            QVERIFY(DemoControl::addFault(m_server.providerUrl(), fault.toObject()));
        configure({{u"fast_downloads"_s, fastDownloads}, {u"cloudflare_downloads"_s, cloudflareDownloads}});
        SpeedTestSettings settings = demoSettings();
        settings.fastWebUrl = m_server.providerUrl() + page;
        // The trace is shared with the run and filled as it goes, so it can be read after an
        // exception, when there is no result to look at.
        auto trace = std::make_shared<SpeedTestTrace>();

        std::optional<SpeedResult> result;
        std::optional<RequestError> failure;
        // The error is kept instead of ending the test, so the trace is compared in the same way
        // for success and failure.
        try {
            result = awaitTask(runSpeedTest(settings, trace));
        } catch (const RequestError &error) {
            failure = error;
        }

        QCOMPARE(trace->token, token);
        QCOMPARE(trace->fastFailure, fastFailure);
        QCOMPARE(trace->streams, streams);
        if (service.isEmpty()) {
            QVERIFY(failure);
            QCOMPARE(failure->message(), u"sem dados"_s);
            return;
        }
        QVERIFY2(result, failure ? qPrintable(failure->message()) : "no result");
        QCOMPARE(trace->service, service);
        QVERIFY(trace->bytes > 0);
        QVERIFY(result->download > 0);
        // Zero is allowed, since an answer on the local machine can take less than the smallest
        // unit of the measurement.
        QVERIFY(result->latency >= 0);
        // Counts the downloaders from the server's log, which checks the number in the trace
        // against what was really requested.
        if (service == u"cloudflare")
            QCOMPARE(cloudflareDownloaders().size(), streams);
    }

    // Downloads that all end early still divide by the minimum window.
    void shortRunKeepsMinimumWindow()
    {
        configure({{u"fast_downloads"_s, 10}}); // one body per downloader, then 429
        SpeedTestSettings settings = demoSettings();
        settings.warmUp = 2000ms;
        settings.duration = 10000ms;
        settings.minimumWindow = 2000ms;
        settings.downloadBytes = 256 * 1024;
        auto trace = std::make_shared<SpeedTestTrace>();

        const SpeedResult result = awaitTask(runSpeedTest(settings, trace));

        QCOMPARE(trace->service, u"fast"_s);
        // Ten downloaders fetch one body of 262144 bytes each, so 2621440 bytes in total, with
        // nothing cut short or fetched twice.
        QCOMPARE(trace->bytes, 10 * settings.downloadBytes);
        // Below 4000 ms the time after the 2000 ms warm-up is shorter than the minimum window.
        // This is the precondition for the 2000 expected next.
        QVERIFY2(trace->elapsedMs < 4000, qPrintable(QString::number(trace->elapsedMs)));
        QCOMPARE(trace->windowMs, 2000);
        // The mark is the byte count already reached when measuring began, so the rate is taken
        // from the difference and not from the total.
        QCOMPARE(result.download, downloadMbps(trace->bytes - trace->mark, trace->elapsedMs));
    }

    // Bodies still arriving when the time is up are abandoned with their connections.
    void closesEveryConnection()
    {
        configure({{u"rate_mbps"_s, 20}});
        SpeedTestSettings settings = demoSettings();
        // At 20 Mbps a body of this size, about 210 megabits, takes over 10 s. The run of 1.2 s
        // therefore ends while bodies are still arriving.
        settings.downloadBytes = 26214400;
        auto trace = std::make_shared<SpeedTestTrace>();

        awaitTask(runSpeedTest(settings, trace));

        QCOMPARE(trace->service, u"fast"_s);
        QVERIFY(trace->bytes < 10 * settings.downloadBytes); // the run did end mid-body
        // Polled, because the server may notice a closed connection a moment after the client has
        // dropped it.
        QTRY_COMPARE_WITH_TIMEOUT(streaming(), 0, 5000);
    }

    // A Fast API listing many targets, or sending a huge answer: five targets at most, and a text
    // over its bound is not read (the test goes on with Cloudflare).
    void fastAnswersAreBounded_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("targets");
        QTest::addRow("twelve targets: five measured") << 12 << 0 << u"fast"_s << 5;
        QTest::addRow("an answer of 8 MiB: Cloudflare") << 3 << 8 * 1024 * 1024 << u"cloudflare"_s << 1;
    }
    void fastAnswersAreBounded()
    {
        QFETCH(int, listed);
        QFETCH(int, padding);
        QFETCH(QString, service);
        QFETCH(int, targets);
        // A small local server stands in for the Fast API alone; the addresses it lists lead to
        // the demo server, where the downloads run. The handler refers to the row's values and the
        // server object, so both have to live until the run is over.
        LoopbackHttpServer api([&](const LoopbackHttpServer::Request &) {
            QJsonArray list;
            for (int k = 0; k < listed; ++k)
                list.append(QJsonObject{
                    {u"url"_s, QJsonValue(m_server.providerUrl() + u"/speedtest-cdn/%1/speedtest?t=%1"_s.arg(k))}});
            // A padding of 0 gives an empty text, so the first row sends a normal answer. In the
            // second the text alone is 8 MiB, although just three targets are listed.
            const QJsonObject answer{{u"targets"_s, list}, {u"pad"_s, QJsonValue(QString(padding, u'a'))}};
            return LoopbackHttpServer::Response::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
        SpeedTestSettings settings = demoSettings();
        settings.fastApiUrl = api.url();
        auto trace = std::make_shared<SpeedTestTrace>();

        awaitTask(runSpeedTest(settings, trace));

        QCOMPARE(trace->service, service);
        QCOMPARE(trace->targets, targets);
        // With twelve listed targets five are used, which makes ten downloads. In the other row
        // the recorded reason must name the size limit, so that another error cannot pass for it.
        if (service == u"fast")
            QCOMPARE(trace->streams, 2 * targets);
        else
            QVERIFY2(trace->fastFailure.contains(u"larger than"), qPrintable(trace->fastFailure));
    }
};

// The test needs an event loop for its tasks and connections but no window, so a core application
// is enough.
QTEST_GUILESS_MAIN(TestSpeedTest)
#include "tst_speed_test_demo.moc"
