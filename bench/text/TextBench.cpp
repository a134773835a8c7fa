// Prints "name: value unit" lines, each the median of several runs:
//   search_index_build_100k_ms        folding the names of 100,000 movies (first search of a catalog)
//   search_keystroke_100k_p50_us/p95  one keystroke's search over 100,000 movies (target p95 ≤ 3,000 µs)
//   collapse_variants_50k_channels_ms merging the quality variants of 50,000 channels (target ≤ 50 ms)
//   resolve_lines_500_over_250k_ms    500 title lines over 250,000 movies, match-key index built on the
//                                     way (target ≤ 150 ms)
// Usage: pelmox-bench-text [runs]   (default 5)

#include "catalog/Catalog.h"
#include "catalog/CatalogBuilder.h"
#include "text/Metadata.h"
#include "text/QualityTags.h"
#include "text/TitleSearch.h"

#include "DemoCatalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Times text operations on generated catalogs and prints medians to stdout, with a few result
// counts on stderr. Each section of main generates its items once, outside the timed spans, then
// repeats the measured call. The search and title-line sections build a new Catalog for every run,
// so that no run profits from indexes an earlier one filled; the variant merge reuses one item
// list. Queries and title lines are drawn from fixed seeds, so the same run count draws the same
// positions again.
struct Generated
{
    std::vector<DemoCatalog::ItemInfo> items;
};

Generated generate(DemoCatalog::Kind kind, int count)
{
    DemoCatalog::Options options;
    // Only the requested kind gets a size: Live with 50,000 gives {50000, 0, 0}.
    options.sizes = {kind == DemoCatalog::Kind::Live ? count : 0, kind == DemoCatalog::Kind::Movie ? count : 0, 0};
    const DemoCatalog::Generator generator(options);
    Generated out;
    out.items.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        out.items.push_back(generator.item(kind, i));
    return out;
}

/// A fresh catalog object (own storage, so its search and key indexes start empty).
Catalog buildCatalog(CatalogKind kind, const Generated &generated)
{
    CatalogBuilder builder(kind);
    builder.reserve(generated.items.size(), generated.items.size() * 64);
    for (const DemoCatalog::ItemInfo &item : generated.items) {
        const std::string id = std::to_string(item.id);
        // The string views passed to addItem point into id, name and poster, so these must be
        // named locals: a view into the temporary from toUtf8() would dangle.
        const QByteArray name = item.name.trimmed().toUtf8();
        const QByteArray poster = item.posterUrl;
        builder.addItem(kind, id, std::string_view(name.constData(), size_t(name.size())),
                        std::string_view(poster.constData(), size_t(poster.size())), std::nullopt,
                        std::string_view(item.categoryId.constData(), size_t(item.categoryId.size())), item.added,
                        std::nullopt);
    }
    return builder.build(0);
}

// Sorts its own copy, so the caller's order stays. It needs at least one value, since n / 2 - 1
// would wrap around at zero. 9, 1, 4, 2 gives (2 + 4) / 2 = 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Adding 0.5 before the cut rounds to the nearest rank: 600 times at 0.95 give 599 × 0.95 +
    // 0.5 = 569.55, so index 569. The list must not be empty.
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// Decomposition splits é into e and a combining mark, and the mark is dropped. Letters that have
// no decomposition, such as ø, stay.
QString stripAccents(const QString &text)
{
    QString out = text.normalized(QString::NormalizationForm_D);
    out.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return out;
}

/// What users type: words of real titles keystroke by keystroke (2 to 8 characters), without accents,
/// as written or in capitals, sometimes two words, and some strings that match nothing.
QStringList keystrokeQueries(const Generated &movies, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QStringList queries;
    while (queries.size() < count) {
        const QString title = movies.items[random.bounded(int(movies.items.size()))].title;
        const QStringList words = title.split(u' ', Qt::SkipEmptyParts);
        QString word = words[random.bounded(int(words.size()))];
        const int style = random.bounded(100);
        if (style < 10) { // nothing matches: the whole catalog is walked
            word.clear();
            for (int k = 0; k < 8; ++k)
                word += QChar(char16_t(u'q' + random.bounded(4)));
        } else if (style < 20 && words.size() > 1) {
            word = words.mid(0, 2).join(u' ');
        }
        // Draws 20 to 59 lose accents and capitals, 60 to 74 become upper case, and the others,
        // two-word draws included, keep their text.
        if (style >= 20 && style < 60)
            word = stripAccents(word).toLower();
        else if (style >= 60 && style < 75)
            word = word.toUpper();
        // One word gives all its prefixes from two characters on: "Matrix" adds Ma, Mat, Matr,
        // Matri and Matrix. A one-letter word adds none and the outer loop draws again.
        const int longest = std::min<int>(8, int(word.size()));
        for (int length = 2; length <= longest && queries.size() < count; ++length)
            queries << word.left(length);
    }
    return queries;
}

QStringList titleLines(const Generated &movies, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QStringList lines;
    for (int k = 0; k < count; ++k) {
        // With 500 lines this takes k = 24, 49 … 499, so 20 lines; arg(k) fills both %1 places.
        if (k % 25 == 24) { // a title the catalog does not carry
            lines << u"Um Filme Que Não Está no Catálogo %1|2021|Not In The Catalog %1|18,9648"_s.arg(k);
            continue;
        }
        const DemoCatalog::ItemInfo &item = movies.items[random.bounded(int(movies.items.size()))];
        QStringList genres;
        for (const int g : item.genres)
            genres << QString::number(g);
        // Every seventh line (k = 3, 10, 17 …) is a year late, so matching also meets years that
        // differ by one.
        const int year = item.year + (k % 7 == 3 ? 1 : 0);
        lines << item.title + u'|' + QString::number(year) + u'|'
                     + (item.originalTitle == item.title ? QString() : item.originalTitle) + u'|' + genres.join(u',');
    }
    return lines;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s: %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so the medians always have a
    // value.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    // ---- search ----
    {
        const Generated movies = generate(DemoCatalog::Kind::Movie, 100'000);
        std::vector<double> builds, p50s, p95s;
        for (int run = 0; run < runs; ++run) {
            const Catalog catalog = buildCatalog(CatalogKind::filmes, movies);
            QElapsedTimer timer;
            timer.start();
            // Timed apart from the queries, which keeps this preparation out of the first
            // keystroke's figure.
            prepareCatalogSearch(catalog);
            builds.push_back(double(timer.nsecsElapsed()) / 1e6);

            const QStringList queries = keystrokeQueries(movies, 600, 1000 + quint32(run));
            std::vector<double> times;
            times.reserve(size_t(queries.size()));
            qsizetype hits = 0;
            for (const QString &query : queries) {
                timer.restart();
                // The result lives until the iteration ends, after the time is read, so releasing
                // it is not counted.
                const QList<CatalogItem> found = searchCatalog(catalog, query);
                times.push_back(double(timer.nsecsElapsed()) / 1e3);
                hits += found.size();
            }
            if (hits == 0)
                std::fprintf(stderr, "no hits at all: the query mix is broken\n");
            p50s.push_back(percentile(times, 0.50));
            p95s.push_back(percentile(times, 0.95));
        }
        print("search_index_build_100k_ms", median(builds), "ms");
        // A median of each run's percentile, not a percentile over all runs pooled: one disturbed
        // run cannot shift it much.
        print("search_keystroke_100k_p50_us", median(p50s), "us");
        print("search_keystroke_100k_p95_us", median(p95s), "us");
    }

    // ---- quality variants ----
    {
        const Generated channels = generate(DemoCatalog::Kind::Live, 50'000);
        const Catalog catalog = buildCatalog(CatalogKind::canais, channels);
        const QList<CatalogItem> list = catalog.itemList();
        std::vector<double> times;
        qsizetype entries = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            // Only the size is kept, so a list returned by value is released within the timed
            // span.
            entries = collapseQualityVariants(list).size();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::fprintf(stderr, "collapse: %lld channels -> %lld entries\n", qlonglong(list.size()), qlonglong(entries));
        print("collapse_variants_50k_channels_ms", median(times), "ms");
    }

    // ---- similar-title resolution ----
    {
        const Generated movies = generate(DemoCatalog::Kind::Movie, 250'000);
        const QStringList lines = titleLines(movies, 500, 77);
        std::vector<double> times;
        qsizetype resolved = 0;
        for (int run = 0; run < runs; ++run) {
            // Built before the timer starts, so the timed call pays for the match-key index but
            // not for the catalog.
            const Catalog catalog = buildCatalog(CatalogKind::filmes, movies);
            QElapsedTimer timer;
            timer.start();
            resolved = resolveTitleLines(lines, catalog).size();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::fprintf(stderr, "resolve: %lld of %lld lines matched\n", qlonglong(resolved), qlonglong(lines.size()));
        print("resolve_lines_500_over_250k_ms", median(times), "ms");
    }
    return 0;
}
