// Prints "name: value unit" lines, each the median of several runs, for the catalog data layer:
// parsing the provider's movie list, python3's json.loads on the same bytes (the yardstick), loading
// the three cache files of a large account, and the memory the loaded catalogs hold.
//
// Usage: pelmox-bench [--runs N] [--only parse|python|cache|rss]

#include "DemoCatalog.h"
#include "catalog/CatalogJson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Each part builds synthetic input with DemoCatalog, measures it, and prints the wall median
// followed by the CPU median left in g_lastCpuMs. The next measurement overwrites that global, so
// a CPU figure has to be printed before another timing starts. The cache and memory parts share
// one temporary account on disk, and the parse and python parts share one in-memory answer, so
// choosing a single part also skips input it does not need. The run count is settled from the
// arguments before anything is measured.
int g_runs = 5;
/// CPU time of the last timeMs() (median), which a busy machine disturbs far less than wall time.
double g_lastCpuMs = 0;

// The process clock adds up the CPU time of all threads, so work spread over parallel workers can
// show more CPU than wall time. A reading of 2 s and 500,000,000 ns becomes 2500 ms.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Sorts its own copy, so the caller's values keep their run order. At least one value is required.
// An even count averages the middle two: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// Median wall time in ms of `run`; `prepare` (untimed) runs before each.
double timeMs(const std::function<void()> &prepare, const std::function<void()> &run)
{
    std::vector<double> times, cpu;
    for (int i = 0; i < g_runs; ++i) {
        prepare();
        QElapsedTimer timer;
        // The CPU clock is read before the wall timer starts and again after it has been read,
        // which keeps both clock calls out of the wall time.
        const double cpuStart = processCpuMs();
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(processCpuMs() - cpuStart);
    }
    g_lastCpuMs = median(cpu);
    if (qEnvironmentVariableIsSet("PELMOX_BENCH_VERBOSE")) {
        for (const double t : times)
            std::fprintf(stderr, " %.1f", t);
        std::fprintf(stderr, "\n");
    }
    return median(times);
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s: %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

struct Answers
{
    QByteArray categories;
    QByteArray items;
};

Answers vodAnswers(int movies)
{
    DemoCatalog::Options options;
    options.sizes = {0, movies, 0};
    const DemoCatalog::Generator generator(options);
    return {generator.sectionJson(DemoCatalog::Section::VodCategories),
            generator.sectionJson(DemoCatalog::Section::VodStreams)};
}

/// What the store does once the two answers are in: repair the text, decode it into a Catalog.
Catalog parseVod(Answers answers)
{
    return CatalogJson::parseAnswers(CatalogKind::filmes, CatalogJson::repairUtf8(std::move(answers.categories)),
                                     CatalogJson::repairUtf8(std::move(answers.items)),
                                     QDateTime::currentMSecsSinceEpoch());
}

// The timed part also includes destroying the parsed Catalog, which is dropped as soon as parseVod
// returns.
double parseMs(const Answers &answers)
{
    Answers copy;
    return timeMs(
        [&] {
            // Building from pointer and size forces a deep copy. Plain assignment would share the
            // buffer with `answers`, and a later write to it would then do the copying inside the
            // timed run.
            copy = Answers{QByteArray(answers.categories.constData(), answers.categories.size()),
                           QByteArray(answers.items.constData(), answers.items.size())};
        },
        [&] { parseVod(std::move(copy)); });
}

// The script times only its json.loads calls, so interpreter start-up and reading the file stay
// out of the figure. Returns -1 if the file cannot be written, or if python fails or takes over
// ten minutes.
double pythonLoadsMs(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"vod.json"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return -1;
    // Closing flushes the buffered bytes, so python reads the whole file.
    file.close();
    const QString script = u"import json, sys, time\n"
                           "data = open(sys.argv[1], 'rb').read()\n"
                           "times = []; cpu = []\n"
                           "for _ in range(int(sys.argv[2])):\n"
                           "    t = time.perf_counter(); c = time.process_time(); json.loads(data)\n"
                           "    times.append((time.perf_counter() - t) * 1000); cpu.append((time.process_time() - c) * 1000)\n"
                           "def median(v):\n"
                           "    v = sorted(v); n = len(v)\n"
                           "    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2\n"
                           "print(median(times), median(cpu))\n"_s;
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, script, path, QString::number(g_runs)});
    if (!python.waitForFinished(600'000) || python.exitCode() != 0)
        return -1;
    // The script prints the wall median and the CPU median on one line, as in "812.4 810.9";
    // trimming drops the newline before the split.
    const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
    g_lastCpuMs = figures.value(1).toDouble();
    return figures.value(0).toDouble();
}

// The directory and its files are deleted with this struct, so it has to outlive every load from
// `paths`.
struct Account
{
    QTemporaryDir dir;
    QString paths[3];
};

/// Writes the three cache files of a 50,000-channel, 250,000-movie, 20,000-series account.
void writeLargeAccount(Account &account)
{
    DemoCatalog::Options options;
    options.sizes = {50'000, 250'000, 20'000};
    const DemoCatalog::Generator generator(options);
    using S = DemoCatalog::Section;
    // Rows must follow the numbering of CatalogKind, because k selects both the row and the kind
    // it is parsed as.
    const S sections[3][2] = {{S::LiveCategories, S::LiveStreams}, {S::VodCategories, S::VodStreams},
                              {S::SeriesCategories, S::Series}};
    for (int k = 0; k < 3; ++k) {
        const Catalog catalog = CatalogJson::parseAnswers(CatalogKind(k), generator.sectionJson(sections[k][0]),
                                                          generator.sectionJson(sections[k][1]),
                                                          QDateTime::currentMSecsSinceEpoch());
        account.paths[k] = account.dir.filePath(u"catalogo_bench_%1.json"_s.arg(catalogKindName(CatalogKind(k))));
        QFile file(account.paths[k]);
        file.open(QIODevice::WriteOnly);
        file.write(CatalogJson::toCacheText(catalog));
    }
}

/// Reads and decodes the three files in parallel workers, as the store does at start-up.
std::vector<Catalog> loadAll(const Account &account)
{
    QList<QFuture<std::optional<Catalog>>> futures;
    for (int k = 0; k < 3; ++k) {
        const QString path = account.paths[k];
        futures.append(QtConcurrent::run(
            [path, k]() -> std::optional<Catalog> { return CatalogJson::readCacheFile(CatalogKind(k), path); }));
    }
    std::vector<Catalog> catalogs;
    for (auto &future : futures) {
        // result() blocks until that worker is done, so the catalogs come out in kind order
        // whichever finishes first.
        const auto catalog = future.result();
        if (!catalog) {
            std::fprintf(stderr, "a cache file could not be read back\n");
            // Stops the whole benchmark, so no figure is printed for an incomplete load.
            std::exit(1);
        }
        catalogs.push_back(*catalog);
    }
    return catalogs;
}

double residentMb()
{
    // Hands freed heap pages back to the kernel first, so leftovers of earlier work count less in
    // the resident size.
    malloc_trim(0);
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // Field 1 of statm is the resident size in pages: 25,600 pages of 4096 bytes are 100 MB.
    return double(fields.value(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // Text that is not a number converts to 0 and is raised to 1, which guarantees median() a
        // value.
        if (args[i] == u"--runs"_s && i + 1 < args.size())
            g_runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--only"_s && i + 1 < args.size())
            only = args[++i];
    }
    // An empty `only` selects every part; an unknown name selects none, and nothing is printed.
    const auto wanted = [&](const char *part) { return only.isEmpty() || only == QLatin1StringView(part); };

    if (wanted("rss") || wanted("cache")) {
        Account account;
        writeLargeAccount(account);
        if (wanted("rss")) {
            const double before = residentMb();
            // The catalogs must still be alive when `after` is read, since the difference is the
            // memory they hold.
            std::vector<Catalog> catalogs = loadAll(account);
            const double after = residentMb();
            print("catalog_rss_mb_250k", after - before, "MB");
        }
        if (wanted("cache")) {
            print("cache_load_all_ms", timeMs([] {}, [&] { loadAll(account); }), "ms");
            print("cache_load_all_cpu_ms", g_lastCpuMs, "ms");
        }
    }
    if (wanted("parse") || wanted("python")) {
        const Answers answers100k = vodAnswers(100'000);
        if (wanted("parse")) {
            print("parse_vod_100k_ms", parseMs(answers100k), "ms");
            print("parse_vod_100k_cpu_ms", g_lastCpuMs, "ms");
            print("parse_vod_100k_mb", double(answers100k.items.size()) / (1024.0 * 1024.0), "MB");
        }
        if (wanted("python"))
        {
            // Python gets only the movie list, while the parse figure also covers the small
            // categories answer.
            print("python_json_loads_100k_ms", pythonLoadsMs(answers100k.items), "ms");
            print("python_json_loads_100k_cpu_ms", g_lastCpuMs, "ms");
        }
    }
    if (wanted("parse")) {
        const Answers answers250k = vodAnswers(250'000);
        print("parse_vod_250k_ms", parseMs(answers250k), "ms");
        print("parse_vod_250k_cpu_ms", g_lastCpuMs, "ms");
    }
    return 0;
}
