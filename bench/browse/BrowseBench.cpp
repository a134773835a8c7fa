// Prints "name: value unit" lines for the movies browser on the demo server's "grande" account
// (250,000 movies), measured on the controller, without drawing:
//   browser_first_load_ms                  first load of the movies catalog (network, decoding, the
//                                          first category's covers fetched ahead)
//   browser_open_category_largest_ms       a click on the largest category until it is the one shown
//                                          (its first 28 covers fetched ahead from the local server)
//   browser_search_keystroke_250k_p50_ms   one keystroke of a search over the whole catalog until the
//   browser_search_keystroke_250k_p95_ms   grid model holds the results
// Usage: pelmox-bench-browse [keystrokes]   (default 200)

#include "account/AppScope.h"
#include "browse/CatalogBrowserController.h"
#include "settings/ParentalLock.h"

#include "AwaitTask.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int keystrokes = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    DemoServerProcess server;
    if (!server.start(120000)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    AppScope scope(DemoControl::credentials(server.port(), u"grande"_s));
    CatalogBrowserController browser;
    browser.setScope(&scope);
    browser.setKind(CatalogKind::filmes);

    QElapsedTimer timer;
    timer.start();
    awaitTask(browser.loadTask(false));
    if (!browser.isLoaded()) {
        std::fprintf(stderr, "the catalog did not load\n");
        return 1;
    }
    std::printf("browser_first_load_ms: %lld ms\n", timer.elapsed());

    const Catalog &catalog = browser.catalog();
    Category largest;
    for (const Category &category : catalog.categories()) {
        if (category.total > largest.total && !ParentalLock::isAdultName(category.name))
            largest = category;
    }
    timer.restart();
    awaitTask(browser.selectTask(largest.id));
    std::printf("browser_open_category_largest_ms: %lld ms (%lld titles)\n", timer.elapsed(), largest.total);

    // Two-character queries and their growth, as typed: each keystroke runs one search.
    const QStringList words{u"lagoa"_s, u"operacao"_s, u"noite"_s, u"cidade"_s, u"amor"_s, u"sombra"_s};
    std::vector<double> times;
    for (int i = 0; int(times.size()) < keystrokes; ++i) {
        const QString &word = words.at(i % words.size());
        for (qsizetype length = 2; length <= word.size() && int(times.size()) < keystrokes; ++length) {
            QElapsedTimer one;
            one.start();
            browser.setQuery(word.left(length));
            times.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        browser.setQuery(QString());
    }
    std::printf("browser_search_keystroke_250k_p50_ms: %.2f ms\n", percentile(times, 0.5));
    std::printf("browser_search_keystroke_250k_p95_ms: %.2f ms\n", percentile(times, 0.95));
    return 0;
}
