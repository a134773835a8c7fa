// Prints "name: value unit" lines for the live TV screen in a real window (Xvfb is fine), signed in as
// the demo server's "grande" account with its 50,000 channels in one category:
//   channel_list_50k_frame_p95_ms        the work of one frame while the 50,000-channel list scrolls
//   channel_list_50k_frame_max_ms        from top to bottom (from the end of the frame's animations,
//                                        where the scroll step is taken, until the frame is swapped)
//   live_search_keystroke_50k_p95_ms     from a key typed in "Buscar canal..." to the first frame
//                                        swapped after it, the search running over all 50,000 channels
//   channel_list_50k_frame_p95_vs_bare_ratio   the list's frame work (p95) against its bare twin's
//                                        (bench/livetv/BareListTwin.qml: a ListView of tile, logo and name
//                                        rows in the same place), the same stretch of 150 frames each,
//                                        alternately, five rounds each; medians of the rounds
//   live_search_keystroke_50k_p95_vs_bare_ratio  the keystrokes' p95 against the bare list's, which is
//                                        handed for every text the rows our search showed for it
//   preview_zap_first_frame_ms           median of 10 zaps between two of the first channels (their
//                                        addresses resolved by the background batch): click to the
//                                        preview's first picture, in the one player of the screen
//   mpv_cli_first_frame_ms               median of 10 runs of the mpv command line on the same resolved
//                                        address, from exec until it exits after one frame
//   preview_zap_vs_mpv_cli_ratio
// Usage: pelmox-bench-live [rows-per-frame]   (default: the list scrolls in about 2,500 frames)

#include "core/AppEntry.h"
#include "core/AppRoot.h"
#include "livetv/ChannelPreviewController.h"
#include "livetv/LiveTvController.h"
#include "livetv/LiveTvModels.h"

#include "BareTwin.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "WindowBench.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

void qml_register_types_Pelmox();

using namespace WindowBench;

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

int fail(const char *what)
{
    std::fprintf(stderr, "pelmox-bench-live: %s\n", what);
    return 1;
}

// Where the provider's plain address of a channel redirects to (the address the preview plays).
QString resolvedAddress(const QString &plain)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(plain)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.head(request);
    waitFor([&] { return reply->isFinished(); }, 10000);
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    reply->deleteLater();
    return target.isEmpty() ? plain : QUrl(plain).resolved(target).toString();
}

QFont fontOfFirstText(QQuickItem *item)
{
    for (QQuickItem *child : item->findChildren<QQuickItem *>()) {
        if (child->inherits("QQuickText"))
            return child->property("font").value<QFont>();
    }
    return {};
}

std::vector<std::pair<QString, QString>> rowsOf(LiveChannelModel *model)
{
    std::vector<std::pair<QString, QString>> rows;
    rows.reserve(size_t(model->rowCount()));
    for (int row = 0; row < model->rowCount(); ++row) {
        const CatalogItem item = model->at(row);
        rows.emplace_back(item.name(), item.icon().value_or(QString()));
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    prepareProcessBeforeApplication(); // the process set up as the program's own
    QGuiApplication app(argc, argv);
    prepareProcessAfterApplication();
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    DemoServerProcess server({u"--big-channels-one-category"_s});
    if (!server.start(120000)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    qml_register_types_Pelmox();
    AppRoot::instance().setCredentials(DemoControl::credentials(server.port(), u"grande"_s));

    QQuickView view;
    if (!showBenchWindow(view, QUrl(u"qrc:/bench/browse/ScrollBenchWindow.qml"_s)))
        return 1;

    QQuickItem *root = view.rootObject();
    QQuickItem *channelsTab = find(root, u"tab1"_s);
    if (!channelsTab)
        return fail("no Canais tab");
    click(&view, channelsTab);
    QQuickItem *screen = nullptr;
    LiveTvController *live = nullptr;
    if (!waitFor([&] {
            screen = find(root, u"liveTvScreen"_s);
            live = screen ? screen->property("controller").value<LiveTvController *>() : nullptr;
            // Quality variants of one channel share a row: fewer rows than channels.
            return live && live->loaded() && live->channels()->rowCount() >= 45000;
        }, 180000)) {
        std::fprintf(stderr, "rows: %d, category \"%s\"\n", live ? live->channels()->rowCount() : -1,
                     live ? qPrintable(live->committedCategory()) : "");
        return fail("the 50,000-channel category never showed");
    }
    QTest::qWait(1500); // the background batch resolves the first channels' addresses
    auto *list = qobject_cast<QQuickItem *>(find(screen, u"liveChannelList"_s));
    if (!list)
        return fail("no channel list");
    const int channelCount = live->channels()->rowCount();

    // ---- The list scrolled from top to bottom.
    const double bottom = list->property("contentHeight").toDouble() - list->height() + list->property("originY").toDouble();
    const double rowHeight = bottom / std::max(1, channelCount - 8);
    const double step = argc > 1 ? std::max(1.0, atof(argv[1])) * rowHeight : std::max(rowHeight, bottom / 2500);
    const ScrollFigures scrolled = scrollToBottom(view, list, bottom, step, 900000);
    if (!scrolled.reachedBottom)
        return fail("the scroll did not reach the bottom in 15 minutes");
    const std::vector<double> &frames = scrolled.frameWorkMs;
    std::printf("channel_list_50k_frames: %zu frames over %d channels, %.0f px a frame, %.1f s\n", frames.size(),
                channelCount, step, scrolled.seconds);
    std::printf("channel_list_50k_frame_p50_ms: %.2f ms\n", percentile(frames, 0.5));
    std::printf("channel_list_50k_frame_p95_ms: %.2f ms\n", percentile(frames, 0.95));
    std::printf("channel_list_50k_frame_max_ms: %.2f ms\n", maximum(frames));
    std::fflush(stdout);
    list->setProperty("contentY", list->property("originY"));

    // ---- The same against the bare twin, a stretch of the list at a time.
    QQuickItem *firstRow = list->property("currentItem").value<QQuickItem *>();
    QQuickView twin;
    const QRectF listRect = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    if (!BareTwin::show(twin, QUrl(u"qrc:/bench/livetv/BareListTwin.qml"_s),
                        {{u"rows"_s, QVariant::fromValue(BareTwin::rows(rowsOf(live->channels()), &twin))},
                         {u"listRect"_s, listRect},
                         {u"rowHeight"_s, rowHeight},
                         {u"nameFont"_s, firstRow ? fontOfFirstText(firstRow) : QFont()}}))
        return fail("the bare twin could not be shown");
    auto *bareList = qobject_cast<QQuickItem *>(find(twin.rootObject(), u"bareList"_s));
    auto *bareSearch = qobject_cast<QQuickItem *>(find(twin.rootObject(), u"bareSearch"_s));
    if (!bareList || !bareSearch)
        return fail("the bare twin has no list");
    {
        constexpr int framesPerRound = 150;
        const double stretch = framesPerRound * step;
        auto scrollStretch = [&](QQuickView &window, QQuickView &other, QQuickItem *flickable, int round) {
            BareTwin::takeTurn(window, other);
            const double origin = flickable->property("originY").toDouble();
            const double end = flickable->property("contentHeight").toDouble() - flickable->height() + origin;
            // Stretches spread over the whole list: its far rows cost the same as its first.
            const double from = std::min(end - stretch, origin + (end - origin) * round / 5);
            flickable->setProperty("contentY", from);
            QTest::qWait(800); // the logos in view arrive
            const ScrollFigures figures = scrollToBottom(window, flickable, from + stretch, step, 120000);
            return figures.reachedBottom ? percentile(figures.frameWorkMs, 0.95) : -1.0;
        };
        BareTwin::printRatio("channel_list_50k_frame_p95", "ms",
                             BareTwin::alternate(5, [&](int round) { return scrollStretch(view, twin, list, round); },
                                                 [&](int round) { return scrollStretch(twin, view, bareList, round); }));
        list->setProperty("contentY", list->property("originY"));
        BareTwin::takeTurn(view, twin);
    }

    // Frames swapped after a moment of interest (a key, a click): the render thread notes the time.
    std::mutex lock;
    std::vector<Clock::time_point> swaps;
    for (QQuickView *window : {&view, &twin}) {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const Clock::time_point now = Clock::now();
            std::scoped_lock guard(lock);
            swaps.push_back(now);
        }, Qt::DirectConnection);
    }

    // ---- Keys typed in the search field, each timed to the first frame swapped after it. The search
    // starts at two characters: every key from the second on searches all channels.
    auto *search = qobject_cast<QQuickItem *>(find(screen, u"liveSearchField"_s));
    if (!search)
        return fail("no search field");
    const QString name = live->channels()->at(0).name().toLower();
    QString query;
    for (const QChar c : name) {
        if (c.isLetterOrNumber())
            query += c;
        if (query.size() == 6)
            break;
    }
    auto timeKey = [&](QQuickView &window, Qt::Key key, QChar text) {
        const Clock::time_point before = Clock::now();
        {
            std::scoped_lock guard(lock);
            swaps.clear();
        }
        if (key == Qt::Key_unknown)
            QTest::keyClick(&window, text.toLatin1());
        else
            QTest::keyClick(&window, key);
        window.update();
        Clock::time_point swapped{};
        waitFor([&] {
            std::scoped_lock guard(lock);
            for (const Clock::time_point t : swaps) {
                if (t > before) {
                    swapped = t;
                    return true;
                }
            }
            return false;
        }, 10000);
        return swapped == Clock::time_point{} ? -1.0 : ms(before, swapped);
    };
    // One round in `window`: the query typed and taken back key by key; the keys that search (from
    // the second character on) are timed. `afterKey` sees the text after each key.
    auto typeRound = [&](QQuickView &window, const std::function<void(const QString &)> &afterKey) {
        std::vector<double> times;
        for (int i = 0; i < query.size(); ++i) {
            const double took = timeKey(window, Qt::Key_unknown, query.at(i));
            if (i >= 1 && took >= 0)
                times.push_back(took);
            afterKey(query.left(i + 1));
            QTest::qWait(30);
        }
        for (int i = query.size(); i > 0; --i) {
            const double took = timeKey(window, Qt::Key_Backspace, {});
            if (i >= 3 && took >= 0)
                times.push_back(took);
            afterKey(query.left(i - 1));
            QTest::qWait(30);
        }
        return times;
    };
    click(&view, search);
    std::vector<double> keystrokes;
    QVariantMap results; // what our search showed for each text, handed to the twin
    for (int round = 0; round < 4; ++round) {
        const std::vector<double> times = typeRound(view, [&](const QString &text) {
            if (round == 0 && text.size() >= 2)
                results.insert(text, QVariant::fromValue(BareTwin::rows(rowsOf(live->channels()), &twin)));
        });
        keystrokes.insert(keystrokes.end(), times.begin(), times.end());
    }
    std::printf("live_search_keystroke_50k_keys: %zu keys, query \"%s\"\n", keystrokes.size(), qPrintable(query));
    std::printf("live_search_keystroke_50k_p50_ms: %.2f ms\n", percentile(keystrokes, 0.5));
    std::printf("live_search_keystroke_50k_p95_ms: %.2f ms\n", percentile(keystrokes, 0.95));
    std::printf("live_search_keystroke_50k_max_ms: %.2f ms\n", maximum(keystrokes));
    std::fflush(stdout);

    // The same keys against the twin's list, handed the rows our search showed for each text.
    twin.rootObject()->setProperty("results", results);
    auto keyRound = [&](QQuickView &window, QQuickView &other, QQuickItem *field) {
        BareTwin::takeTurn(window, other);
        click(&window, field);
        return percentile(typeRound(window, [](const QString &) {}), 0.95);
    };
    BareTwin::printRatio("live_search_keystroke_50k_p95", "ms",
                         BareTwin::alternate(5, [&](int) { return keyRound(view, twin, search); },
                                             [&](int) { return keyRound(twin, view, bareSearch); }));
    BareTwin::takeTurn(view, twin);
    twin.close();
    live->setSearchText(QString());
    QTest::qWait(300);

    // ---- Zapping between two of the first channels, whose addresses the background batch resolved.
    ChannelPreviewController *preview = live->preview();
    auto zapTo = [&](int row) {
        const Clock::time_point before = Clock::now();
        live->clickChannel(row);
        if (!waitFor([&] { return !preview->loading() || preview->failed(); }, 20000) || preview->failed())
            return -1.0;
        return ms(before, Clock::now());
    };
    if (zapTo(0) < 0)
        return fail("the first channel never showed a picture");
    QTest::qWait(400); // past the double click
    std::vector<double> zaps;
    for (int i = 0; i < 10; ++i) {
        const double took = zapTo(i % 2 == 0 ? 1 : 0);
        if (took < 0)
            return fail("a zap never showed a picture");
        zaps.push_back(took);
        QTest::qWait(400);
    }
    const double zapMedian = percentile(zaps, 0.5);

    // The mpv command line on the address the preview plays, in the same run.
    const QString mpv = QStandardPaths::findExecutable(u"mpv"_s);
    std::vector<double> cli;
    if (!mpv.isEmpty()) {
        const QString plain = u"http://127.0.0.1:%1/live/grande/grande/%2.ts"_s.arg(server.port()).arg(
            live->channels()->at(1).id());
        const QString address = resolvedAddress(plain);
        for (int i = 0; i < 10; ++i) {
            QProcess process;
            const Clock::time_point before = Clock::now();
            process.start(mpv, {u"--no-config"_s, u"--really-quiet"_s, u"--vo=null"_s, u"--ao=null"_s,
                                u"--frames=1"_s, address});
            if (!process.waitForFinished(30000) || process.exitCode() != 0)
                continue;
            cli.push_back(ms(before, Clock::now()));
        }
    }
    std::printf("preview_zap_first_frame_ms: %.0f ms  (zaps: ", zapMedian);
    for (double z : zaps)
        std::printf("%.0f ", z);
    std::printf(")\n");
    if (cli.empty()) {
        std::printf("mpv_cli_first_frame_ms: not measured (no mpv command line)\n");
    } else {
        const double cliMedian = percentile(cli, 0.5);
        std::printf("mpv_cli_first_frame_ms: %.0f ms\n", cliMedian);
        std::printf("preview_zap_vs_mpv_cli_ratio: %.2f\n", zapMedian / cliMedian);
    }
    return 0;
}
