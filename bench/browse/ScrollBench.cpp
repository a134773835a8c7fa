// Prints "name: value unit" lines for the movies grid scrolled in a real window (Xvfb is fine), signed in
// as the demo server's "grande" account (250,000 movies):
//   browser_grid_scroll_frame_p50_ms   the work of one frame while a movie category of 10,000 titles (or
//   browser_grid_scroll_frame_p95_ms   the largest below that) scrolls from top to bottom: from the end of the frame's animations (the
//   browser_grid_scroll_frame_max_ms   scroll step is taken there) until the frame is swapped, so the
//                                      delegates made, the sync and the drawing all count
//   browser_grid_scroll_interval_p95_ms  time between two swapped frames (the frame rate as seen)
//   app_rss_mb_grande                  resident memory of the process once Filmes is scrolled and
//                                      Séries opened (the shell, the browser and both catalogs)
// Usage: pelmox-bench-browse-scroll [pixels-per-frame]   (default: one grid row)

#include "browse/CatalogBrowserController.h"
#include "core/AppRoot.h"
#include "settings/ParentalLock.h"

#include "AwaitTask.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "WindowBench.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

void qml_register_types_Pelmox();

using namespace WindowBench;

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    DemoServerProcess server;
    if (!server.start(120000)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    qml_register_types_Pelmox();
    AppRoot::instance().setCredentials(DemoControl::credentials(server.port(), u"grande"_s));

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1600, 1000);
    view.setSource(QUrl(u"qrc:/bench/browse/ScrollBenchWindow.qml"_s));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &e : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }

    QQuickItem *root = view.rootObject();
    QQuickItem *moviesTab = find(root, u"tab2"_s);
    if (!moviesTab) {
        std::fprintf(stderr, "no Filmes tab\n");
        return 1;
    }
    click(view, moviesTab);
    if (!waitFor([&] { return find(root, u"poster:0"_s) != nullptr; }, 120000)) {
        std::fprintf(stderr, "the movies grid never filled\n");
        return 1;
    }
    auto *browser = find(root, u"moviesBrowser"_s)->property("controller").value<CatalogBrowserController *>();
    // The smallest category of 10,000 titles or more, else the largest there is.
    Category largest;
    for (const Category &category : browser->catalog().categories()) {
        if (ParentalLock::isAdultName(category.name))
            continue;
        const bool big = category.total >= 10000;
        const bool chosenBig = largest.total >= 10000;
        if ((big && (!chosenBig || category.total < largest.total)) || (!big && !chosenBig && category.total > largest.total))
            largest = category;
    }
    awaitTask(browser->selectTask(largest.id));
    auto *grid = qobject_cast<QQuickItem *>(find(root, u"browserGrid"_s));
    if (!grid || browser->selected() != largest.id) {
        std::fprintf(stderr, "the largest category was not shown\n");
        return 1;
    }
    QTest::qWait(1000); // the first covers arrive

    const double step = argc > 1 ? std::max(1.0, atof(argv[1])) : grid->property("cellHeight").toDouble();
    const double bottom = [&] {
        return grid->property("contentHeight").toDouble() - grid->height() + grid->property("originY").toDouble();
    }();

    // The step is taken once a frame, after its animations: the frame then makes the new delegates,
    // syncs and draws. frameSwapped comes from the render thread.
    std::mutex lock;
    std::vector<double> work;
    std::vector<double> intervals;
    Clock::time_point frameStart{};
    Clock::time_point lastSwap{};
    std::atomic<bool> measuring = false;
    bool done = false;
    QObject::connect(&view, &QQuickWindow::afterAnimating, &view, [&] {
        if (done)
            return;
        const double y = grid->property("contentY").toDouble();
        if (y >= bottom) {
            done = true;
            measuring = false;
            return;
        }
        {
            std::scoped_lock guard(lock);
            frameStart = Clock::now();
        }
        measuring = true;
        grid->setProperty("contentY", std::min(bottom, y + step));
        view.update();
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const Clock::time_point now = Clock::now();
        std::scoped_lock guard(lock);
        if (measuring && frameStart != Clock::time_point{}) {
            work.push_back(std::chrono::duration<double, std::milli>(now - frameStart).count());
            if (lastSwap != Clock::time_point{})
                intervals.push_back(std::chrono::duration<double, std::milli>(now - lastSwap).count());
            frameStart = {};
        }
        lastSwap = now;
    }, Qt::DirectConnection);

    QElapsedTimer total;
    total.start();
    view.update();
    if (!waitFor([&] { return done; }, 600000)) {
        std::fprintf(stderr, "the scroll did not reach the bottom in 10 minutes\n");
        return 1;
    }
    const qint64 scrollMs = total.elapsed();
    QTest::qWait(200);
    std::vector<double> frames, gaps;
    {
        std::scoped_lock guard(lock);
        frames = work;
        gaps = intervals;
    }
    std::printf("browser_grid_scroll_frames: %zu frames over %lld titles, %.0f px a frame, %.1f s\n", frames.size(),
                largest.total, step, double(scrollMs) / 1000);
    std::printf("browser_grid_scroll_frame_p50_ms: %.2f ms\n", percentile(frames, 0.5));
    std::printf("browser_grid_scroll_frame_p95_ms: %.2f ms\n", percentile(frames, 0.95));
    std::printf("browser_grid_scroll_frame_max_ms: %.2f ms\n",
                frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()));
    std::printf("browser_grid_scroll_interval_p95_ms: %.2f ms\n", percentile(gaps, 0.95));

    // Séries opened too: both catalogs and both browsers are in memory.
    if (QQuickItem *seriesTab = find(root, u"tab3"_s)) {
        click(view, seriesTab);
        waitFor([&] {
            QQuickItem *series = find(root, u"seriesBrowser"_s);
            return series && find(series, u"poster:0"_s) != nullptr;
        }, 120000);
        QTest::qWait(1000);
    }
    std::printf("app_rss_mb_grande: %.0f MB\n", residentMegabytes());
    return 0;
}
