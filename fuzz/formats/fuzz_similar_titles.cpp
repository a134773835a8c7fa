// Input: the lines of a similar-titles or streaming-provider answer ("title|year|original|genres"),
// one per line. Invariant: matching them to a catalog and filtering them never crashes.

#include "FuzzSupport.h"
#include "catalog/CatalogJson.h"
#include "text/Metadata.h"

namespace {
const Catalog &movies()
{
    static const Catalog catalog = CatalogJson::parseAnswers(
        CatalogKind::filmes, "[{\"category_id\":\"1\",\"category_name\":\"A\"}]",
        "[{\"stream_id\":1,\"name\":\"Duna (2021)\",\"category_id\":\"1\"},"
        "{\"stream_id\":2,\"name\":\"O Poderoso Chefão\",\"category_id\":\"1\"},"
        "{\"stream_id\":3,\"name\":\"4K | Matrix - 1999\",\"category_id\":\"1\"},"
        "{\"stream_id\":4,\"name\":\"Amélie\",\"category_id\":\"1\"}]",
        1);
    return catalog;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<TitleLine> lines = QString::fromUtf8(fuzzInput(data, size)).split(u'\n');
    const QList<ResolvedTitle> resolved = resolveTitleLines(lines, movies());
    (void)filterResolvedTitles(resolved, lines.value(0), std::nullopt);
    (void)filterResolvedTitles(resolved, QString(), 28);
    return 0;
}
