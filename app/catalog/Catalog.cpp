/*
 * Gives read access to a catalogue whose rows all live in one data block, `d`, which items handed
 * out refer to by row number. Texts are kept as UTF-8 bytes: the accessors ending in Utf8 return
 * views into the block, while the others build Qt strings. A Catalog without data answers
 * questions about the whole as an empty one would, but the accessors for a row need data and a row
 * below `size()`. The adult ids and the attachments are filled in later through const methods, so
 * a once-flag and a mutex guard them.
 */
#include "catalog/Catalog.h"

#include "catalog/AdultCategoryNames.h"
#include "catalog/CatalogBuilder.h"
#include "catalog/CatalogData.h"

#include <algorithm>

using detail::CatalogData;
using detail::fromUtf8;
using detail::ItemRecord;

namespace {
const QList<Category> &emptyCategories()
{
    // A static, because `categories` returns a reference and a local list would dangle; `emptyIds`
    // does the same for the id set.
    static const QList<Category> empty;
    return empty;
}
const QSet<QString> &emptyIds()
{
    static const QSet<QString> empty;
    return empty;
}
} // namespace

CatalogKind Catalog::kind() const
{
    return d ? d->kind : CatalogKind::canais;
}

QDateTime Catalog::loadedAt() const
{
    // Without data the time is 0 ms, which reads as the start of 1970 in UTC, not as an invalid
    // date.
    return QDateTime::fromMSecsSinceEpoch(loadedAtMs(), Qt::UTC);
}

qint64 Catalog::loadedAtMs() const
{
    return d ? d->loadedAtMs : 0;
}

const QList<Category> &Catalog::categories() const
{
    return d ? d->categories : emptyCategories();
}

qsizetype Catalog::size() const
{
    return d ? qsizetype(d->records.size()) : 0;
}

CatalogItem Catalog::item(qsizetype row) const
{
    // Checked only in builds with assertions on, so the caller must keep the range: with 3 rows, 0
    // to 2 are valid, and an empty catalogue has no valid row.
    Q_ASSERT(row >= 0 && row < size());
    return CatalogItem(d, quint32(row));
}

QByteArrayView Catalog::idUtf8(qsizetype row) const
{
    // Nothing is copied and neither `d` nor the row is checked. The view must not be used after
    // the catalogue's data is gone.
    const auto v = d->id(d->records[size_t(row)]);
    return QByteArrayView(v.data(), qsizetype(v.size()));
}

QByteArrayView Catalog::nameUtf8(qsizetype row) const
{
    const auto v = d->name(d->records[size_t(row)]);
    return QByteArrayView(v.data(), qsizetype(v.size()));
}

QString Catalog::name(qsizetype row) const
{
    // Decodes a new QString on each call; `nameUtf8` avoids that in loops over many rows.
    return fromUtf8(d->name(d->records[size_t(row)]));
}

qint64 Catalog::added(qsizetype row) const
{
    return d->records[size_t(row)].added;
}

namespace {
QByteArrayView bytesView(std::string_view v)
{
    return QByteArrayView(v.data(), qsizetype(v.size()));
}
} // namespace

QByteArrayView Catalog::categoryIdUtf8(qsizetype row) const
{
    // A record holds an index into the table of category ids, so rows of one category share the
    // same bytes.
    return bytesView(d->categoryIdBytes[d->records[size_t(row)].category]);
}

CatalogKind Catalog::kindOf(qsizetype row) const
{
    // Read from the row's own record, not from the catalogue's `kind`.
    return CatalogKind(d->records[size_t(row)].kind);
}

std::optional<QByteArrayView> Catalog::iconUtf8(qsizetype row) const
{
    const ItemRecord &r = d->records[size_t(row)];
    // The flag separates a missing icon from an empty one: with the flag set and no text, the
    // result is an empty view, not none.
    if (!(r.flags & detail::HasIcon))
        return std::nullopt;
    return bytesView(d->icon(r));
}

std::optional<QByteArrayView> Catalog::extensionUtf8(qsizetype row) const
{
    const ItemRecord &r = d->records[size_t(row)];
    // Index 0 of the extension table means no extension, so real extensions must start at 1.
    if (r.extension == 0)
        return std::nullopt;
    return bytesView(d->extensionBytes[r.extension]);
}

std::optional<QByteArrayView> Catalog::ratingUtf8(qsizetype row) const
{
    const ItemRecord &r = d->records[size_t(row)];
    if (!(r.flags & detail::HasRating))
        return std::nullopt;
    return bytesView(d->rating(r));
}

QByteArrayView Catalog::epgChannelIdUtf8(qsizetype row) const
{
    return bytesView(d->epgChannelId(size_t(row)));
}

int Catalog::archiveDays(qsizetype row) const
{
    return d->archiveDays(size_t(row));
}

QList<CatalogItem> Catalog::itemList() const
{
    QList<CatalogItem> list;
    list.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        list.append(item(row));
    return list;
}

std::span<const quint32> Catalog::rowsOfCategory(QStringView categoryId) const
{
    if (!d)
        return {};
    const auto it = d->categoryIndex.constFind(categoryId.toString());
    if (it == d->categoryIndex.cend())
        return {};
    const quint32 k = *it;
    // The rows of all categories lie end to end in `categoryRows`, and category k owns those from
    // start k up to start k + 1. With starts 0, 3, 5, category 1 has the entries 3 and 4. The
    // start table therefore needs one closing entry after the last category.
    const quint32 begin = d->categoryRowStart[k];
    const quint32 end = d->categoryRowStart[k + 1];
    // The span points into the catalogue's data and is valid only as long as that is.
    return std::span<const quint32>(d->categoryRows.data() + begin, end - begin);
}

QList<CatalogItem> Catalog::itemsOfCategory(QStringView categoryId) const
{
    const auto rows = rowsOfCategory(categoryId);
    QList<CatalogItem> list;
    list.reserve(qsizetype(rows.size()));
    for (const quint32 row : rows)
        list.append(CatalogItem(d, row));
    return list;
}

const QSet<QString> &Catalog::adultCategoryIds() const
{
    if (!d)
        return emptyIds();
    // Filled on first use. Threads that arrive together wait until the set is complete; after that
    // it is only read here, so the reference can be returned without a lock.
    std::call_once(d->adultOnce, [this] {
        for (const Category &category : d->categories) {
            if (isAdultCategoryName(category.name))
                d->adultIds.insert(category.id);
        }
    });
    return d->adultIds;
}

bool Catalog::isAdultCategory(const QString &categoryId) const
{
    return adultCategoryIds().contains(categoryId);
}

QString Catalog::categoryName(QStringView categoryId) const
{
    const auto &all = categories();
    // A linear search in which the first match wins; an unknown id gives an empty string.
    const auto found = std::ranges::find(all, categoryId, &Category::id);
    return found == all.end() ? QString() : found->name;
}

QString Catalog::firstCategoryNotAdult() const
{
    const auto &all = categories();
    // Tests names in order and stops at the first that is not adult, without building the id set.
    // The result is empty when there are no categories or all are adult.
    const auto found = std::ranges::find_if(all, [](const Category &category) { return !isAdultCategoryName(category.name); });
    return found == all.end() ? QString() : found->id;
}

std::shared_ptr<const void> Catalog::findAttachment(std::type_index type) const
{
    if (!d)
        return {};
    // The shared pointer is copied while the lock is held, so the caller's value stays alive on
    // its own afterwards.
    std::lock_guard lock(d->attachmentsMutex);
    const auto it = d->attachments.find(type);
    return it == d->attachments.end() ? nullptr : it->second;
}

void Catalog::storeAttachment(std::type_index type, std::shared_ptr<const void> value) const
{
    if (!d)
        return;
    std::lock_guard lock(d->attachmentsMutex);
    // `emplace` keeps an existing entry: if two threads build the same type, the first one stored
    // stays and the second is dropped. A caller that wants the shared value has to look it up
    // again.
    d->attachments.emplace(type, std::move(value));
}

Catalog Catalog::fromItems(CatalogKind kind, qint64 loadedAtMs, QList<Category> categories,
                           const QList<CatalogItem> &items)
{
    CatalogBuilder builder(kind);
    for (const CatalogItem &item : items)
        builder.addItem(item);
    // The list was taken by value, so its categories can be moved into the builder without
    // touching the caller's list.
    for (Category &category : categories)
        builder.addCategory(std::move(category));
    return builder.build(loadedAtMs);
}
