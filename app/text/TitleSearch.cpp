#include "text/TitleSearch.h"

#include "text/TitleText.h"

#include <QtConcurrent>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

/// The folded names of all rows as UTF-8, each closed by a NUL, so one memmem pass walks the whole
/// catalog. For valid UTF-8 a byte match is a code-point match, which is a UTF-16 code-unit match of
/// the folded texts; a query holding a NUL or an unpaired surrogate takes the plain path instead.
struct FoldedNames
{
    std::string text;
    std::vector<quint32> starts; // starts[row]; starts[size] == text.size()
};

std::shared_ptr<const FoldedNames> foldedNamesOf(const Catalog &catalog)
{
    return catalog.attachment<FoldedNames>([](const Catalog &c) {
        auto made = std::make_shared<FoldedNames>();
        const qsizetype count = c.size();
        made->starts.reserve(size_t(count) + 1);
        made->text.reserve(size_t(count) * 24);
        for (qsizetype row = 0; row < count; ++row) {
            made->starts.push_back(quint32(made->text.size()));
            const QByteArray folded = searchFold(c.name(row)).toUtf8();
            made->text.append(folded.constData(), size_t(folded.size()));
            made->text.push_back('\0');
        }
        made->starts.push_back(quint32(made->text.size()));
        return std::shared_ptr<const FoldedNames>(std::move(made));
    });
}

/// Match key → rows, in catalog order: the keys of all rows lie in one block, an open-addressing
/// table maps a key to the first row that has it, and the rows that share a key form a chain.
struct KeyIndex
{
    static constexpr quint32 none = ~quint32(0);

    std::string keys;             // the keys of all rows, one after the other (ASCII)
    std::vector<quint32> offsets; // key of row r: keys[offsets[r], offsets[r + 1])
    std::vector<quint32> next;    // the following row with the same key, or none
    std::vector<quint32> slots;   // first row + 1 of a key, 0 when free; size a power of two
    size_t mask = 0;

    std::string_view keyOf(quint32 row) const
    {
        return std::string_view(keys).substr(offsets[row], offsets[row + 1] - offsets[row]);
    }

    /// The slot that holds `key`, or the free slot where it would go.
    size_t slotOf(std::string_view key) const
    {
        size_t at = std::hash<std::string_view>{}(key) & mask;
        while (slots[at] != 0 && keyOf(slots[at] - 1) != key)
            at = (at + 1) & mask;
        return at;
    }
};

std::shared_ptr<const KeyIndex> keyIndexOf(const Catalog &catalog)
{
    return catalog.attachment<KeyIndex>([](const Catalog &c) {
        auto made = std::make_shared<KeyIndex>();
        const auto count = size_t(c.size());

        // The keys are independent per row: large catalogs compute them in slices on all cores (the
        // first similar-titles answer waits for this), then the slices are joined in catalog order.
        struct Slice
        {
            size_t begin = 0, end = 0;
            std::string keys;
            std::vector<quint32> lengths;
        };
        const size_t cores = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        const size_t sliceCount = count < 40'000 ? 1 : cores;
        std::vector<Slice> slices(sliceCount);
        for (size_t i = 0; i < sliceCount; ++i) {
            slices[i].begin = count * i / sliceCount;
            slices[i].end = count * (i + 1) / sliceCount;
        }
        auto computeSlice = [&c](Slice &slice) {
            slice.keys.reserve((slice.end - slice.begin) * 20);
            slice.lengths.reserve(slice.end - slice.begin);
            std::u16string work;
            std::string key;
            for (size_t row = slice.begin; row < slice.end; ++row) {
                TitleText::matchKeyOfUtf8(c.nameUtf8(qsizetype(row)), work, key);
                slice.keys += key;
                slice.lengths.push_back(quint32(key.size()));
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (size_t i = 1; i < sliceCount; ++i)
                helpers.emplace_back(computeSlice, std::ref(slices[i]));
            computeSlice(slices[0]);
        }
        size_t total = 0;
        for (const Slice &slice : slices)
            total += slice.keys.size();
        made->keys.reserve(total);
        made->offsets.reserve(count + 1);
        for (const Slice &slice : slices) {
            auto offset = quint32(made->keys.size());
            for (const quint32 length : slice.lengths) {
                made->offsets.push_back(offset);
                offset += length;
            }
            made->keys += slice.keys;
        }
        made->offsets.push_back(quint32(made->keys.size()));
        size_t capacity = 16;
        while (capacity < count * 2)
            capacity *= 2;
        made->slots.assign(capacity, 0);
        made->mask = capacity - 1;
        made->next.assign(count, KeyIndex::none);
        // Walking backwards makes every chain come out in catalog order.
        for (size_t row = count; row-- > 0;) {
            quint32 &slot = made->slots[made->slotOf(made->keyOf(quint32(row)))];
            made->next[row] = slot == 0 ? KeyIndex::none : slot - 1;
            slot = quint32(row) + 1;
        }
        return std::shared_ptr<const KeyIndex>(std::move(made));
    });
}

} // namespace

bool isSearchQuery(QStringView query)
{
    return query.trimmed().size() >= searchMinimumLength;
}

QList<qsizetype> searchCatalogRows(const Catalog &catalog, QStringView query)
{
    QList<qsizetype> rows;
    if (catalog.isNull())
        return rows;
    const QString q = searchFold(query);
    if (q.isEmpty())
        return rows;

    if (q.contains(QChar(0)) || !q.isValidUtf16()) {
        for (qsizetype row = 0; row < catalog.size() && rows.size() < searchHitLimit; ++row) {
            if (searchFold(catalog.name(row)).contains(q))
                rows.append(row);
        }
        return rows;
    }

    const auto names = foldedNamesOf(catalog);
    const QByteArray needle = q.toUtf8();
    const char *const begin = names->text.data();
    const size_t size = names->text.size();
    size_t pos = 0;
    while (rows.size() < searchHitLimit && pos < size) {
        const void *hit = memmem(begin + pos, size - pos, needle.constData(), size_t(needle.size()));
        if (!hit)
            break;
        const auto offset = quint32(static_cast<const char *>(hit) - begin);
        const auto after = std::upper_bound(names->starts.begin(), names->starts.end(), offset);
        const auto row = qsizetype(after - names->starts.begin()) - 1;
        rows.append(row);
        pos = *after; // continue with the next name
    }
    return rows;
}

QList<CatalogItem> searchCatalog(const Catalog &catalog, QStringView query)
{
    QList<CatalogItem> items;
    const QList<qsizetype> rows = searchCatalogRows(catalog, query);
    items.reserve(rows.size());
    for (const qsizetype row : rows)
        items.append(catalog.item(row));
    return items;
}

QList<CatalogItem> searchCatalog(const QList<CatalogItem> &items, QStringView query)
{
    QList<CatalogItem> hits;
    const QString q = searchFold(query);
    if (q.isEmpty())
        return hits;
    for (const CatalogItem &item : items) {
        if (searchFold(item.name()).contains(q)) {
            hits.append(item);
            if (hits.size() == searchHitLimit)
                break;
        }
    }
    return hits;
}

void prepareCatalogSearch(const Catalog &catalog)
{
    if (!catalog.isNull())
        foldedNamesOf(catalog);
}

namespace {

struct IndexPreparation
{
    QFuture<void> done;
};

} // namespace

QFuture<void> prepareCatalogIndexes(const Catalog &catalog)
{
    if (catalog.isNull())
        return QtFuture::makeReadyFuture();
    const auto preparation = catalog.attachment<IndexPreparation>([](const Catalog &c) {
        auto made = std::make_shared<IndexPreparation>();
        // The worker holds the catalog only until it is done; the attachment keeps the future alone.
        made->done = QtConcurrent::run([c] {
            foldedNamesOf(c);
            if (c.kind() != CatalogKind::canais)
                keyIndexOf(c);
        });
        return std::shared_ptr<const IndexPreparation>(std::move(made));
    });
    return preparation->done;
}

QList<quint32> porNomeRows(const Catalog &catalog, QStringView key)
{
    QList<quint32> rows;
    if (catalog.isNull())
        return rows;
    // Keys are ASCII; any other text names no key.
    std::string wanted;
    wanted.reserve(size_t(key.size()));
    for (const QChar c : key) {
        if (c.unicode() >= 0x80)
            return rows;
        wanted.push_back(char(c.unicode()));
    }
    const auto index = keyIndexOf(catalog);
    const quint32 first = index->slots[index->slotOf(wanted)];
    for (quint32 row = first == 0 ? KeyIndex::none : first - 1; row != KeyIndex::none; row = index->next[row])
        rows.append(row);
    return rows;
}

QList<CatalogItem> porNome(const Catalog &catalog, QStringView key)
{
    QList<CatalogItem> items;
    for (const quint32 row : porNomeRows(catalog, key))
        items.append(catalog.item(row));
    return items;
}
