// Runs the connection test (10 s, 2 s warm-up, 25 MiB requests) against the demo server limited to
// --rate Mbit/s (default 40) and prints what it measured:
//   speed_test_fast: <Mbps> Mbps (latency <ms> ms, <streams> downloads)
//   speed_test_fallback: <Mbps> Mbps (...)         -- with the Fast API answering 403

#include "settings/SpeedTest.h"

#include "AwaitTask.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// One complete test with its own settings and trace, printed as a single line. A failure is
// printed too and returned as false, not thrown, so `main` can go on to the next run.
bool runOnce(const DemoServerProcess &server, const char *name)
{
    SpeedTestSettings settings;
    // The Fast page, the Fast API and the fallback all point at the demo server, so its rate limit
    // governs whichever service is used.
    settings.fastWebUrl = server.providerUrl() + u"/fast/"_s;
    settings.fastApiUrl = server.providerUrl();
    settings.cloudflareUrl = server.providerUrl();
    settings.fallbackToken = u"ZkR0cWxNbnBYc1RyVmJ3ZUthTHlPdWpo"_s;
    // Shared with the running test, which fills it in; it is read here after the result has
    // arrived.
    auto trace = std::make_shared<SpeedTestTrace>();
    try {
        const SpeedResult result = awaitTask(runSpeedTest(settings, trace));
        // The bytes printed are those counted past the mark: 60,000,000 in total with a mark of
        // 10,000,000 prints 50,000,000.
        std::printf("%s: %.1f Mbps (latency %d ms, %d downloads on %s, %lld bytes in a %lld ms window)\n", name,
                    result.download, result.latency, trace->streams, qPrintable(trace->service),
                    static_cast<long long>(trace->bytes - trace->mark), static_cast<long long>(trace->windowMs));
        return true;
    } catch (const std::exception &error) {
        std::printf("%s: failed (%s)\n", name, error.what());
        return false;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({u"rate"_s, u"Rate limit of the demo server in Mbit/s."_s, u"mbps"_s, u"40"_s});
    parser.addHelpOption();
    parser.process(app);

    DemoServerProcess server({u"--speed-rate"_s, parser.value(u"rate"_s)});
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("speed_test_rate_limit: %s Mbps\n", qPrintable(parser.value(u"rate"_s)));
    bool ok = runOnce(server, "speed_test_fast");
    // Added only after the first run, which needs the Fast API answering normally.
    DemoControl::addFault(server.providerUrl(),
                          QJsonObject{{u"path"_s, u"/netflix/"_s}, {u"fault"_s, u"status"_s}, {u"status"_s, 403}});
    // `runOnce` stands before the `&&` so that the fallback is measured even when the first run
    // failed; either failure makes the exit code 1.
    ok = runOnce(server, "speed_test_fallback") && ok;
    return ok ? 0 : 1;
}
