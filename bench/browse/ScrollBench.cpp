// Prints "name: value unit" lines for the movies grid scrolled in a real window (Xvfb is fine), signed in
// as the demo server's "grande" account (250,000 movies):
//   browser_grid_scroll_frame_p50_ms   the work of one frame while a movie category of 10,000 titles (or
//   browser_grid_scroll_frame_p95_ms   the largest below that) scrolls from top to bottom: from the end of the frame's animations (the
//   browser_grid_scroll_frame_max_ms   scroll step is taken there) until the frame is swapped, so the
//                                      delegates made, the sync and the drawing all count
//   browser_grid_scroll_interval_p95_ms  time between two swapped frames (the frame rate as seen)
//   app_rss_mb_grande                  resident memory of the process once Filmes is scrolled and
//                                      Séries opened (the shell, the browser and both catalogs)
//   image_cache_mb                     the decoded covers held in memory at that moment
//   browser_grid_scroll_frame_p95_vs_bare_ratio  the frame work's p95 against the bare twin's
//   browser_grid_scroll_frame_max_vs_bare_ratio  (bench/browse/BareGridTwin.qml: a GridView of Image +
//                                      Text cells with the same geometry, pictures and captions),
//                                      each scrolling the same stretch of 150 frames, alternately, five
//                                      rounds each; the medians of the rounds and their ratio
// Usage: pelmox-bench-browse-scroll [pixels-per-frame]   (default: one grid row)

#include "browse/CatalogBrowserController.h"
#include "parts/TitleGridModel.h"
#include "core/AppEntry.h"
#include "core/AppRoot.h"
#include "ui/MemoryImageCache.h"
#include "settings/ParentalLock.h"

#include "AwaitTask.h"
#include "BareTwin.h"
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

QFont captionFontOf(QQuickItem *poster)
{
    for (QQuickItem *item : poster->findChildren<QQuickItem *>()) {
        if (qstrcmp(item->metaObject()->className(), "QQuickText") == 0 || item->inherits("QQuickText"))
            return item->property("font").value<QFont>();
    }
    return {};
}

// The grid against its bare twin: the same stretch of the category scrolled by both, in turns.
bool measureAgainstTwin(QQuickView &view, QQuickItem *root, QQuickItem *grid, CatalogBrowserController *browser,
                        double step)
{
    TitleGridModel *model = browser->grid();
    std::vector<std::pair<QString, QString>> rows;
    rows.reserve(size_t(model->rowCount()));
    for (int row = 0; row < model->rowCount(); ++row) {
        const CatalogItem item = model->itemAt(row);
        rows.emplace_back(model->data(model->index(row), TitleGridModel::TitleRole).toString(),
                          item.icon().value_or(QString()));
    }
    QQuickItem *poster = find(root, u"poster:0"_s);
    const QRectF gridRect = grid->mapRectToScene(QRectF(0, 0, grid->width(), grid->height()));
    QQuickView twin;
    if (!BareTwin::show(twin, QUrl(u"qrc:/bench/browse/BareGridTwin.qml"_s),
                        {{u"rows"_s, QVariant::fromValue(BareTwin::rows(rows, &twin))},
                         {u"gridRect"_s, gridRect},
                         {u"cellWidth"_s, grid->property("cellWidth")},
                         {u"cellHeight"_s, grid->property("cellHeight")},
                         {u"posterWidth"_s, poster ? poster->width() : grid->property("cellWidth").toDouble()},
                         {u"captionFont"_s, poster ? captionFontOf(poster) : QFont()}})) {
        std::fprintf(stderr, "the bare twin could not be shown\n");
        return false;
    }
    auto *bareGrid = qobject_cast<QQuickItem *>(find(twin.rootObject(), u"bareGrid"_s));
    if (!bareGrid)
        return false;

    constexpr int framesPerRound = 150;
    const double stretch = framesPerRound * step;
    std::vector<double> oursMax;
    std::vector<double> bareMax;
    auto scrollStretch = [&](QQuickView &window, QQuickView &other, QQuickItem *flickable, int round,
                             std::vector<double> &maxima) {
        BareTwin::takeTurn(window, other);
        const double origin = flickable->property("originY").toDouble();
        const double bottom = flickable->property("contentHeight").toDouble() - flickable->height() + origin;
        const double from = std::min(bottom - stretch, origin + round * stretch);
        flickable->setProperty("contentY", from);
        QTest::qWait(800); // the pictures in view arrive
        const ScrollFigures figures = scrollToBottom(window, flickable, from + stretch, step, 120000);
        if (!figures.reachedBottom)
            return -1.0;
        maxima.push_back(maximum(figures.frameWorkMs));
        return percentile(figures.frameWorkMs, 0.95);
    };
    const BareTwin::Rounds p95 = BareTwin::alternate(
        5, [&](int round) { return scrollStretch(view, twin, grid, round, oursMax); },
        [&](int round) { return scrollStretch(twin, view, bareGrid, round, bareMax); });
    BareTwin::printRatio("browser_grid_scroll_frame_p95", "ms", p95);
    BareTwin::printRatio("browser_grid_scroll_frame_max", "ms", {oursMax, bareMax});
    twin.hide();
    view.show();
    return QTest::qWaitForWindowExposed(&view);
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

    DemoServerProcess server;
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
    QQuickItem *moviesTab = find(root, u"tab2"_s);
    if (!moviesTab) {
        std::fprintf(stderr, "no Filmes tab\n");
        return 1;
    }
    click(&view, moviesTab);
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

    const ScrollFigures scrolled = scrollToBottom(view, grid, bottom, step, 600000);
    if (!scrolled.reachedBottom) {
        std::fprintf(stderr, "the scroll did not reach the bottom in 10 minutes\n");
        return 1;
    }
    const std::vector<double> &frames = scrolled.frameWorkMs;
    std::printf("browser_grid_scroll_frames: %zu frames over %lld titles, %.0f px a frame, %.1f s\n", frames.size(),
                largest.total, step, scrolled.seconds);
    std::printf("browser_grid_scroll_frame_p50_ms: %.2f ms\n", percentile(frames, 0.5));
    std::printf("browser_grid_scroll_frame_p95_ms: %.2f ms\n", percentile(frames, 0.95));
    std::printf("browser_grid_scroll_frame_max_ms: %.2f ms\n", maximum(frames));
    std::printf("browser_grid_scroll_interval_p95_ms: %.2f ms\n", percentile(scrolled.intervalsMs, 0.95));

    if (!measureAgainstTwin(view, root, grid, browser, step))
        return 1;

    // Séries opened too: both catalogs and both browsers are in memory.
    if (QQuickItem *seriesTab = find(root, u"tab3"_s)) {
        click(&view, seriesTab);
        waitFor([&] {
            QQuickItem *series = find(root, u"seriesBrowser"_s);
            return series && find(series, u"poster:0"_s) != nullptr;
        }, 120000);
        QTest::qWait(1000);
    }
    std::printf("app_rss_mb_grande: %.0f MB\n", residentMegabytes());
    // What the decoded-image cache holds of it (at most 3000 pictures and 400 MiB).
    const MemoryImageCache &images = MemoryImageCache::instance();
    std::printf("image_cache_mb: %.0f MB in %d pictures\n", double(images.bytes()) / (1024 * 1024), images.count());

    return 0;
}
