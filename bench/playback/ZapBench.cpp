// Prints:
//   zap_first_frame_ms: <median> ms        our player: open() to the "first video frame" log line
//   mpv_cli_first_frame_ms: <median> ms    mpv CLI: "loadfile" over its IPC to the same log line
//   zap_vs_mpv_cli_ratio: <ratio>
// Ten rounds each, alternating, on the same live address of a local demo server, same window size.

#include "DemoServerProcess.h"

#include "base/BrowserUserAgent.h"
#include "core/AppEntry.h"
#include "playback/MediaPlayer.h"
#include "playback/MpvLibrary.h"
#include "playback/MpvVideoItem.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The longest either player gets to show a picture; a zap that passes it counts as -1 and ends the
// run.
constexpr int timeoutMs = 20'000;
const QSize windowSize(960, 540);

// Polls `done` and runs the event loop between checks, so socket data and player signals arrive
// while it waits. It never sleeps: with no events pending it spins, which keeps a sleep interval
// out of the measured times. A condition that never holds turns it into a pause of `limitMs`.
bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Takes the list by value, so sorting leaves the caller's rounds in order. With ten values it
// averages the sorted values[4] and values[5]; an empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The options our player runs a live channel with, for the command line.
QStringList mpvCliArguments(const QString &socket)
{
    // Idle mode and the forced window keep one process and its window alive between files, so a
    // zap times only the loading and first picture, not a program start.
    QStringList args = {
        u"--no-config"_s, u"--idle=yes"_s, u"--force-window=yes"_s, u"--input-ipc-server="_s + socket,
        u"--geometry=%1x%2"_s.arg(windowSize.width()).arg(windowSize.height()), u"--vo=gpu"_s, u"--gpu-context=x11egl"_s, u"--hwdec=no"_s,
        u"--audio-fallback-to-null=yes"_s, u"--load-scripts=no"_s, u"--ytdl=no"_s, u"--terminal=no"_s,
        u"--keep-open=yes"_s, u"--audio-display=no"_s, u"--network-timeout=5"_s, u"--scale=bilinear"_s,
        u"--dscale=bilinear"_s, u"--dither=no"_s, u"--cache=yes"_s, u"--cache-on-disk=yes"_s, u"--hr-seek=yes"_s,
        u"--hr-seek-framedrop=no"_s, u"--correct-downscaling=no"_s, u"--linear-downscaling=no"_s,
        u"--sigmoid-upscaling=no"_s, u"--hdr-compute-peak=no"_s, u"--subs-with-matching-audio=yes"_s,
        u"--osc=no"_s, u"--osd-level=0"_s, u"--demuxer-max-bytes=33554432"_s, u"--demuxer-max-back-bytes=33554432"_s,
        u"--demuxer-lavf-o=seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
        "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]"_s,
        u"--sub-ass=no"_s, u"--sub-visibility=no"_s, u"--volume=100"_s, u"--ao="_s + qEnvironmentVariable("PELMOX_BENCH_AO", u"null"_s),
        u"--demuxer-lavf-analyzeduration=1"_s, u"--demuxer-lavf-probesize=500000"_s,
        u"--cache-pause-initial=no"_s, u"--cache-pause=no"_s,
    };
    args << u"--http-header-fields-append=User-Agent: "_s + QString::fromLatin1(BrowserUserAgent);
    return args;
}

// One mpv process driven over its JSON IPC socket for all rounds. Call `start()` first and go on
// only if it returns true; `zap()` then sends commands, while `read()`, run by the event loop
// inside `waitUntil`, notices the first-frame line.
class MpvCli
{
public:
    bool start(const QString &socketPath)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The figures go to standard output, so mpv's own output is kept out of it.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(u"mpv"_s, mpvCliArguments(socketPath));
        if (!m_process.waitForStarted(10'000))
            return false;
        // The socket exists only once mpv has created it, some time after the process starts, so
        // connecting is tried again, up to 50 ms an attempt, for 10 s.
        if (!waitUntil([&] {
                m_socket.connectToServer(socketPath);
                return m_socket.waitForConnected(50);
            }, 10'000))
            return false;
        QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] { read(); });
        // mpv sends log lines to an IPC client only after this request; without it `m_firstFrame`
        // would never be set and every zap would time out.
        send({u"request_log_messages"_s, u"v"_s});
        return true;
    }
    // Asks mpv to quit and gives it 3 s before killing it, so the process does not outlive the
    // benchmark.
    ~MpvCli()
    {
        if (m_process.state() != QProcess::NotRunning) {
            send({u"quit"_s});
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }

    /// ms from loadfile to the first-frame line; -1 on time-out.
    double zap(const QString &url)
    {
        // Cleared before the command goes out: a flag left from the previous zap would end the
        // wait at once.
        m_firstFrame = false;
        QElapsedTimer timer;
        timer.start();
        send({u"loadfile"_s, url, u"replace"_s});
        // With --keep-open=yes mpv pauses at the end of a file and the pause carries over to the
        // next one, so it is lifted for every load.
        send({u"set_property"_s, u"pause"_s, false});
        if (!waitUntil([&] { return m_firstFrame; }, timeoutMs))
            return -1;
        // Read before the stop is sent, so stopping is not part of the figure.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        send({u"stop"_s});
        return ms;
    }

private:
    void send(const QVariantList &command)
    {
        QJsonObject object{{u"command"_s, QJsonValue::fromVariant(command)}};
        // mpv's IPC takes one JSON object a line, such as {"command":["stop"]}, and acts on it
        // only at the newline. The flush right after hands the bytes over without waiting for the
        // event loop.
        m_socket.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
    }
    void read()
    {
        // Takes whole lines only; a line that has arrived in part stays in the socket's buffer
        // until the next readyRead. Replies to commands come the same way, but carry no
        // log-message event and are passed over.
        while (m_socket.canReadLine()) {
            const QJsonObject event = QJsonDocument::fromJson(m_socket.readLine()).object();
            if (event.value(u"event"_s) == u"log-message"_s
                && event.value(u"text"_s).toString().contains(u"first video frame"_s))
                m_firstFrame = true;
        }
    }

    QProcess m_process;
    QLocalSocket m_socket;
    bool m_firstFrame = false;
};

} // namespace

int main(int argc, char **argv)
{
    prepareProcessBeforeApplication();
    QGuiApplication app(argc, argv);
    prepareProcessAfterApplication();
    if (!MpvLibrary::load())
        return 1;

    DemoServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "demo server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QString url = server.providerUrl() + u"/live/demo/demo/1001.ts"_s;

    QQuickWindow window;
    window.resize(windowSize);
    window.setColor(Qt::black);
    auto *video = new MpvVideoItem(window.contentItem());
    video->setSize(windowSize);
    window.show();
    // Nothing is drawn before the window is exposed, so the player's rendering is not set up until
    // then.
    if (!waitUntil([&] { return window.isExposed(); }, 10'000))
        return 1;
    if (window.rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        std::fprintf(stderr, "warning: Qt Quick is not drawing with OpenGL\n");

    // Set up as the live TV preview sets up its player.
    std::unique_ptr<MediaPlayer> player(MediaPlayer::createPlayer(MediaPlayer::LogLevel::Verbose));
    if (!player)
        return 1;
    bool firstFrame = false;
    QObject::connect(player.get(), &MediaPlayer::logMessage, [&](const QString &, const QString &, const QString &text) {
        if (text.contains(u"first video frame"_s))
            firstFrame = true;
    });
    // Without a sound device, ALSA and PipeWire probing adds 0 or about 100 ms at random to every
    // start, in both players alike; both use the null output unless PELMOX_BENCH_AO names one.
    const QString audioOutput = qEnvironmentVariable("PELMOX_BENCH_AO", u"null"_s);
    player->setPropertyText("ao", audioOutput);
    player->setVolume(100);
    player->disableHardwareDecoding();
    player->applyStreamOptions();
    video->setPlayer(player.get());
    // The rendering must be ready before the first `open()`, or its set-up would count as zap
    // time.
    if (!waitUntil([&] { return video->renderReady(); }, 10'000))
        return 1;

    // Declared before `cli` and so destroyed after it: the directory with the socket stays until
    // mpv has been told to quit.
    QTemporaryDir dir;
    MpvCli cli;
    if (!cli.start(dir.filePath(u"mpv.sock"_s))) {
        std::fprintf(stderr, "mpv command-line player did not start\n");
        return 1;
    }

    // Milliseconds from `open()` to the file's start in our latest zap. It only appears in the
    // round's line, to show how the time splits, and does not enter the medians.
    double startedAt = 0;
    QElapsedTimer *current = nullptr;
    QObject::connect(player.get(), &MediaPlayer::fileStarted, [&] {
        if (current)
            startedAt = double(current->nsecsElapsed()) / 1e6;
    });
    // The counterpart of `MpvCli::zap()`: clear the flag, time from the request to the log line,
    // stop after reading the clock. The stream options are applied before the timer starts, so
    // they cost nothing in the figure.
    auto ours = [&](const QString &url) -> double {
        firstFrame = false;
        player->applyStreamOptions();
        QElapsedTimer timer;
        timer.start();
        current = &timer;
        player->open(MediaRequest::withBrowserAgent(url));
        if (!waitUntil([&] { return firstFrame; }, timeoutMs))
            return -1;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        player->stop();
        return ms;
    };

    // One unmeasured round each warms the server's stream and the caches of both.
    ours(url);
    cli.zap(url);
    // PELMOX_BENCH_ROUNDS overrides the ten rounds (for looking at the spread).
    const int rounds = qEnvironmentVariableIntValue("PELMOX_BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("PELMOX_BENCH_ROUNDS") : 10;
    // PELMOX_BENCH_PATH is appended to the server's address as it is, so it needs its leading
    // slash.
    const QString address = qEnvironmentVariable("PELMOX_BENCH_PATH").isEmpty()
                                ? url : server.providerUrl() + qEnvironmentVariable("PELMOX_BENCH_PATH");
    QList<double> oursMs, cliMs;
    for (int i = 0; i < rounds; ++i) {
        // A plain 300 ms pause with events still running, so the player just stopped can wind down
        // before the other is timed.
        waitUntil([] { return false; }, 300);
        const double a = ours(address);
        waitUntil([] { return false; }, 300);
        const double b = cli.zap(address);
        // One time-out ends the run: a -1 among the values would pull the median down and look
        // like a quick zap.
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "round %d timed out (ours %.0f, mpv %.0f)\n", i, a, b);
            return 1;
        }
        oursMs << a;
        cliMs << b;
        std::fprintf(stderr, "round %d: ours %.1f ms (file started after %.1f ms), mpv %.1f ms\n", i + 1, a,
                     startedAt, b);
    }
    const double zap = median(oursMs);
    const double mpvCli = median(cliMs);
    std::printf("zap_first_frame_ms: %.1f ms\n", zap);
    std::printf("mpv_cli_first_frame_ms: %.1f ms\n", mpvCli);
    // Below 1 our player is the quicker: 180 ms against 200 ms prints 0.900. A zero mpv median
    // prints 0.000 instead of dividing.
    std::printf("zap_vs_mpv_cli_ratio: %.3f ratio\n", mpvCli > 0 ? zap / mpvCli : 0.0);
    return 0;
}
