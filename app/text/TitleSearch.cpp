#include "text/TitleSearch.h"

#include "text/TitleText.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <string>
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

/// Match key → rows, in catalog order. Rows with one key form a chain through `next` so that the map
/// holds one small value per key.
struct KeyIndex
{
    QHash<QString, quint32> first;
    std::vector<quint32> next; // next[row]: the following row with the same key, or none
    static constexpr quint32 none = ~quint32(0);
};

std::shared_ptr<const KeyIndex> keyIndexOf(const Catalog &catalog)
{
    return catalog.attachment<KeyIndex>([](const Catalog &c) {
        auto made = std::make_shared<KeyIndex>();
        const qsizetype count = c.size();
        made->next.assign(size_t(count), KeyIndex::none);
        made->first.reserve(count);
        // Walking backwards makes every chain come out in catalog order.
        for (qsizetype row = count - 1; row >= 0; --row) {
            // `head` holds row + 1, so a freshly inserted key reads 0.
            quint32 &head = made->first[matchKey(c.name(row))];
            made->next[size_t(row)] = head == 0 ? KeyIndex::none : head - 1;
            head = quint32(row) + 1;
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

QList<quint32> porNomeRows(const Catalog &catalog, QStringView key)
{
    QList<quint32> rows;
    if (catalog.isNull())
        return rows;
    const auto index = keyIndexOf(catalog);
    const auto it = index->first.constFind(key.toString());
    if (it == index->first.constEnd())
        return rows;
    for (quint32 row = *it - 1; row != KeyIndex::none; row = index->next[row])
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
