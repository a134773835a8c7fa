// Prints "name: value unit" lines for the home page in a real window (Xvfb is fine), signed in as the
// demo server's "grande" account (250,000 movies, 20,000 series):
//   home_first_paint_ms          from the main screen taking the preparation screen's place until the
//                                frame that draws the home page with its hero and rows, after the
//                                catalog preparation has run (catalogs loaded, the home warm-up done:
//                                warm caches)
//   home_first_paint_vs_bare_ratio  the home page's first frame with its pictures drawn against its
//                                bare twin's (bench/home/BareHomeTwin.qml: the same pictures and texts
//                                where ours draws them, built at once in plain Qt Quick, its pictures
//                                decoded once before as ours are by the preparation), alternately, one
//                                of each per run; medians of the runs
//   home_content_ready_ms        the same until the page holds its hero and rows (the interface
//                                thread's share; the rest is the first frame's drawing)
//   provider_page_open_ms        a click on the Netflix tile until the frame that draws the page's grid,
//                                with the service's lines cached but its matches not (they are
//                                resolved against both catalogs during the opening)
//   provider_page_open_cached_ms the same with the matches cached (what the home page's background
//                                prefetch leaves)
//   movies_open_ms               a click on "Filmes" 3 s after the home page was drawn until the frame
//                                that draws the grid, the covers of every run starting on disk only (as
//                                after a restart)
//   movies_covers_at_open        how many of the first 18 posters (the three rows on screen) draw their
//                                cover in that frame
// Usage: pelmox-bench-home [runs] [account]   (default 5 runs as "grande"; the median is printed)

#include "catalog/CatalogStore.h"
#include "core/AppEntry.h"
#include "core/AppRoot.h"
#include "home/HomeController.h"
#include "home/StreamingProviders.h"
#include "ui/CoverPicture.h"
#include "ui/MemoryImageCache.h"

#include "AwaitTask.h"
#include "BareTwin.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "WindowBench.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

void qml_register_types_Pelmox();

using namespace WindowBench;

namespace {

bool shown(QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0;
}

/// Milliseconds from `start` until the first frame swapped after `ready` holds (and, in `readyAt`, until
/// it held).
qint64 untilDrawn(QQuickView &view, const QElapsedTimer &start, const std::function<bool()> &ready, int limitMs,
                  qint64 *readyAt = nullptr)
{
    if (!waitFor(ready, limitMs))
        return -1;
    if (readyAt)
        *readyAt = start.elapsed();
    qint64 drawn = -1;
    auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (drawn < 0)
            drawn = start.elapsed();
    });
    view.update();
    waitFor([&] { return drawn >= 0; }, 5000);
    QObject::disconnect(connection);
    return drawn;
}

// What the home page draws in the window: its pictures and its texts, for the twin to draw the same.
struct PageContent
{
    QVariantList pictures;
    QVariantList texts;
};

// Every item drawn under `item` (delegates of views are its visual children, not its QObject children).
void visualDescendants(QQuickItem *item, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        out.append(child);
        visualDescendants(child, out);
    }
}

QList<QQuickItem *> visualDescendants(QQuickItem *item)
{
    QList<QQuickItem *> out;
    visualDescendants(item, out);
    return out;
}

PageContent contentOf(QQuickItem *page, const QSizeF &window)
{
    PageContent content;
    const QRectF screen(QPointF(0, 0), window);
    for (QQuickItem *item : visualDescendants(page)) {
        if (!WindowFixture::reallyVisible(item))
            continue;
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (!rect.intersects(screen))
            continue;
        const QVariantMap place{{u"x"_s, rect.x()}, {u"y"_s, rect.y()}, {u"width"_s, rect.width()},
                                {u"height"_s, rect.height()}};
        if (auto *picture = qobject_cast<CoverPicture *>(item)) {
            if (picture->source().isEmpty())
                continue;
            QVariantMap piece = place;
            piece.insert(u"source"_s, picture->source());
            piece.insert(u"decodeWidth"_s, picture->decodeWidth());
            piece.insert(u"contain"_s, picture->contain());
            content.pictures.append(piece);
        } else if (item->inherits("QQuickImage")) {
            QVariantMap piece = place;
            piece.insert(u"source"_s, item->property("source").toUrl().toString());
            piece.insert(u"decodeWidth"_s, item->property("sourceSize").toSize().width());
            piece.insert(u"contain"_s, true);
            content.pictures.append(piece);
        } else if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
            QVariantMap piece = place;
            piece.insert(u"text"_s, item->property("text"));
            piece.insert(u"font"_s, item->property("font"));
            piece.insert(u"color"_s, item->property("color"));
            content.texts.append(piece);
        }
    }
    return content;
}

bool picturesReady(QQuickItem *page)
{
    for (QQuickItem *item : visualDescendants(page)) {
        if (auto *picture = qobject_cast<CoverPicture *>(item)) {
            if (WindowFixture::reallyVisible(picture) && picture->status() == CoverPicture::Loading)
                return false;
        } else if (item->inherits("QQuickImage") && item->property("status").toInt() == 2) { // Image.Loading
            return false;
        }
    }
    return true;
}

// The twin's first frame with every picture, its pictures decoded once before (held by Qt Quick's
// picture cache, as ours are held by the preparation's).
double bareFirstPaint(const PageContent &content)
{
    QQuickView twin;
    if (!BareTwin::show(twin, QUrl(u"qrc:/bench/home/BareHomeTwin.qml"_s),
                        {{u"pictures"_s, content.pictures}, {u"texts"_s, content.texts}}))
        return -1;
    QQuickItem *root = twin.rootObject();
    const auto built = [&] {
        QQuickItem *page = find(root, u"barePage"_s);
        return page && !page->childItems().isEmpty() && picturesReady(page);
    };
    root->setProperty("showing", true);
    waitFor(built, 30000);
    QTest::qWait(300);
    root->setProperty("showing", false);
    QTest::qWait(300);
    QElapsedTimer timer;
    timer.start();
    root->setProperty("showing", true);
    return double(untilDrawn(twin, timer, built, 30000));
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    prepareProcessBeforeApplication(); // the process set up as the program's own
    QGuiApplication app(argc, argv);
    prepareProcessAfterApplication();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString account = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"grande"_s;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    DemoServerProcess server;
    if (!server.start(120000)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    qputenv("PELMOX_BACKEND_URL", server.backendUrl().toUtf8());
    qml_register_types_Pelmox();
    AppRoot::instance().setCredentials(DemoControl::credentials(server.port(), account));
    AppScope *scope = AppRoot::instance().scope();
    if (!scope || awaitTask(scope->store()->fetchAll()) != 0) {
        std::fprintf(stderr, "the catalogs did not load\n");
        return 1;
    }
    // The pictures of a first run, so every run starts with warm caches as after a restart.
    awaitTask(HomeController::prepareForShell(scope));

    std::vector<double> paints;
    std::vector<double> readies;
    std::vector<double> opens;
    std::vector<double> cachedOpens;
    std::vector<double> movieOpens;
    std::vector<double> movieCovers;
    BareTwin::Rounds firstPaints; // the first paint with pictures, ours and the twin's
    PageContent twinContent;
    for (int run = 0; run < runs; ++run) {
        // Pictures in memory are gone after a restart; their files stay.
        MemoryImageCache::instance().clear();
        // What the preparation screen leaves for the page.
        awaitTask(HomeController::prepareForShell(scope));

        QQuickView view;
        view.engine()->addImportPath(u"qrc:/"_s);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1600, 1000);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            std::fprintf(stderr, "the window was never shown\n");
            return 1;
        }
        view.setSource(QUrl(u"qrc:/bench/home/HomeBenchWindow.qml"_s));
        if (view.status() != QQuickView::Ready) {
            for (const QQmlError &e : view.errors())
                std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
            return 1;
        }
        QQuickItem *root = view.rootObject();
        QTest::qWait(300); // the window has drawn its first frames
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(root, "showMainScreen");
        qint64 ready = -1;
        const qint64 paint = untilDrawn(view, timer, [&] {
            return shown(find(root, u"homeScroll"_s)) && find(root, u"heroSlide:0"_s)
                   && find(root, u"recentMovie:0"_s) && find(root, u"recentSeries:0"_s);
        }, 60000, &ready);
        if (paint < 0) {
            std::fprintf(stderr, "the home page was never drawn\n");
            return 1;
        }
        paints.push_back(double(paint));
        // The same with every picture in view decoded and drawn, against the twin doing that.
        QQuickItem *homePage = find(root, u"homePage"_s);
        const double withPictures = picturesReady(homePage)
            ? double(paint)
            : double(untilDrawn(view, timer, [&] { return picturesReady(homePage); }, 30000));
        if (run == 0)
            twinContent = contentOf(homePage, view.size());
        firstPaints.ours.push_back(withPictures);
        firstPaints.bare.push_back(bareFirstPaint(twinContent));
        view.raise();
        view.requestActivate();
        if (!QTest::qWaitForWindowExposed(&view))
            std::fprintf(stderr, "the window was not exposed again\n");
        readies.push_back(double(ready));
        std::fprintf(stderr, "run %d: content ready %lld ms, first paint %lld ms\n", run + 1, ready, paint);

        // "Filmes" opened soon after the home page: how soon its grid shows, and with how many covers.
        QTest::qWait(3000);
        QElapsedTimer moviesTimer;
        moviesTimer.start();
        QQuickItem *moviesTab = find(root, u"tab2"_s);
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          moviesTab->mapToScene(QPointF(moviesTab->width() / 2, moviesTab->height() / 2)).toPoint());
        int coversDrawn = 0;
        const auto countCovers = [&] {
            coversDrawn = 0;
            QQuickItem *browser = find(root, u"moviesBrowser"_s);
            for (int i = 0; browser && i < 18; ++i) {
                QQuickItem *poster = find(browser, u"poster:"_s + QString::number(i));
                const auto pictures = poster ? poster->findChildren<CoverPicture *>() : QList<CoverPicture *>();
                if (!pictures.isEmpty() && pictures.first()->status() == CoverPicture::Ready)
                    ++coversDrawn;
            }
        };
        const qint64 moviesOpened = untilDrawn(view, moviesTimer, [&] {
            QQuickItem *browser = find(root, u"moviesBrowser"_s);
            return shown(browser) && find(browser, u"poster:0"_s);
        }, 60000);
        countCovers();
        movieOpens.push_back(double(moviesOpened));
        movieCovers.push_back(double(coversDrawn));
        std::fprintf(stderr, "run %d: Filmes drawn after %lld ms with %d of 18 covers\n", run + 1, moviesOpened, coversDrawn);
        QQuickItem *homeTab = find(root, u"tab0"_s);
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          homeTab->mapToScene(QPointF(homeTab->width() / 2, homeTab->height() / 2)).toPoint());
        QTest::qWait(400);

        auto *controller = find(root, u"homePage"_s)->property("controller").value<HomeController *>();
        StreamingCatalog &streaming = StreamingCatalog::instance();
        // The background prefetch has fetched every service's lines.
        const auto allCached = [&] {
            for (const StreamingProvider &provider : StreamingProvider::all()) {
                if (provider.key != u"paramount"_s
                    && !streaming.cachedTitles(provider.key, controller->movies(), controller->series()))
                    return false;
            }
            return true;
        };
        if (!waitFor(allCached, 120000)) {
            std::fprintf(stderr, "the streaming lists were never fetched\n");
            return 1;
        }
        for (const bool cached : {false, true}) {
            if (!cached)
                streaming.forgetMatchesForTests();
            QQuickItem *tile = find(root, u"provider:netflix"_s);
            if (!tile)
                return 1;
            QElapsedTimer open;
            open.start();
            QTest::mouseClick(&view, Qt::LeftButton, {},
                              tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
            const qint64 opened = untilDrawn(view, open, [&] {
                return shown(find(root, u"providerGrid"_s)) && find(root, u"providerPoster:0"_s);
            }, 30000);
            if (opened < 0) {
                std::fprintf(stderr, "the provider page never showed its grid\n");
                return 1;
            }
            (cached ? cachedOpens : opens).push_back(double(opened));
            QTest::keyClick(&view, Qt::Key_Escape);
            waitFor([&] { return !find(root, u"providerPage"_s); }, 5000);
            QTest::qWait(400);
        }
    }
    std::printf("home_content_ready_ms: %.0f ms\n", median(readies));
    std::printf("home_first_paint_ms: %.0f ms\n", median(paints));
    std::printf("provider_page_open_ms: %.0f ms\n", median(opens));
    std::printf("provider_page_open_cached_ms: %.0f ms\n", median(cachedOpens));
    std::printf("movies_open_ms: %.0f ms\n", median(movieOpens));
    std::printf("movies_covers_at_open: %.0f of 18\n", median(movieCovers));
    std::fprintf(stderr, "home twin: %lld pictures, %lld texts\n", qlonglong(twinContent.pictures.size()),
                 qlonglong(twinContent.texts.size()));
    BareTwin::printRatio("home_first_paint", "ms", firstPaints);
    return 0;
}
