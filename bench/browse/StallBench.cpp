// Prints "name: value unit" lines for the longest time the interface thread is held (no event handled)
// by the first catalog-sized work after the demo server's "grande" account (250,000 movies) loaded:
//   browse_first_keystroke_stall_ms      the first search keystroke until the grid holds its results
//   browse_first_keystroke_answer_ms     the same keystroke until the results are shown
//   browse_first_movie_page_stall_ms     the first movie opened (details, similar titles resolved in
//                                        the catalog) until its page holds its similar titles
//   browse_first_movie_page_answer_ms    the same opening until the page is complete
//   browse_first_keystroke_on_interface_thread_ms    for comparison, what the first keystroke and the
//   browse_match_key_index_on_interface_thread_ms    first similar titles cost the interface thread
//                                                    when nothing was built ahead (a fresh catalog copy)
// The stall is the longest gap between two beats of a 1 ms timer of the interface thread; the keystroke
// comes right after the catalog loaded, as when the user types at once.
// Usage: pelmox-bench-browse-stalls

#include "account/AppScope.h"
#include "browse/CatalogBrowserController.h"
#include "browse/MovieDetailController.h"
#include "browse/TitleOpener.h"
#include "catalog/CatalogJson.h"
#include "text/TitleSearch.h"

#include "AwaitTask.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

/// The longest gap between two beats of a 1 ms timer on this thread while it runs.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_worst = 0;
        m_timer.start();
    }
    double stopMs()
    {
        beat();
        m_timer.stop();
        return double(m_worst) / 1e6;
    }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_worst = std::max(m_worst, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

bool spinUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    DemoServerProcess server;
    if (!server.start(120000)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Before the metadata service is first used: the similar titles come from the demo backend.
    qputenv("PELMOX_BACKEND_URL", server.backendUrl().toUtf8());

    AppScope scope(DemoControl::credentials(server.port(), u"grande"_s));
    CatalogBrowserController browser;
    browser.setScope(&scope);
    browser.setKind(CatalogKind::filmes);
    awaitTask(browser.loadTask(false));
    if (!browser.isLoaded()) {
        std::fprintf(stderr, "the catalog did not load\n");
        return 1;
    }

    StallMeter meter;
    QElapsedTimer answer;
    bool shown = false;
    QObject::connect(&browser, &CatalogBrowserController::gridChanged, [&] {
        if (browser.isSearching())
            shown = true;
    });
    meter.start();
    answer.start();
    browser.setQuery(u"la"_s);
    if (!spinUntil([&] { return shown; })) {
        std::fprintf(stderr, "the search did not answer\n");
        return 1;
    }
    const qint64 keystrokeAnswer = answer.elapsed();
    std::printf("browse_first_keystroke_stall_ms: %.1f ms\n", meter.stopMs());
    std::printf("browse_first_keystroke_answer_ms: %lld ms\n", keystrokeAnswer);
    browser.setQuery(QString());

    // A movie page opened as the screens open one: the opening fetches ahead, then the page starts.
    const CatalogItem movie = browser.catalog().item(1000);
    TitleOpener opener;
    opener.setScope(&scope);
    opener.setWarmUpLimitForTests(std::chrono::milliseconds(3000));
    MovieDetailController page;
    page.setScope(&scope);
    meter.start();
    answer.start();
    awaitTask(opener.prepareTask(movie));
    page.setItem(movie);
    awaitTask(page.startTask());
    if (!spinUntil([&] { return page.similar()->rowCount() > 0; })) {
        std::fprintf(stderr, "the movie page has no similar titles\n");
        return 1;
    }
    const qint64 pageAnswer = answer.elapsed();
    std::printf("browse_first_movie_page_stall_ms: %.1f ms\n", meter.stopMs());
    std::printf("browse_first_movie_page_answer_ms: %lld ms\n", pageAnswer);

    // The same work as the interface thread did it when nothing was built ahead: on a fresh copy of
    // the catalog (no folded names, no index), the first search and the first match-key lookup.
    const Catalog fresh =
        CatalogJson::parseCacheFile(CatalogKind::filmes, CatalogJson::toCacheText(browser.catalog())).value_or(Catalog());
    QElapsedTimer onThread;
    onThread.start();
    searchCatalogRows(fresh, u"la"_s);
    std::printf("browse_first_keystroke_on_interface_thread_ms: %lld ms\n", onThread.elapsed());
    onThread.restart();
    porNomeRows(fresh, u"lagoa"_s);
    std::printf("browse_match_key_index_on_interface_thread_ms: %lld ms\n", onThread.elapsed());
    return 0;
}
