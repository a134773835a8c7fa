/*
 * Collects items one at a time into column-like storage and freezes the result into an immutable
 * Catalog. Each item becomes a fixed-size record whose texts sit in one shared UTF-8 block, while
 * category ids and extensions are stored once and referred to by index. Sorting has to come before
 * build(), because build() groups row numbers by category and those numbers follow the final
 * record order. Category totals can be asked for only once the items are in. After build() or
 * clearItems() the builder starts again empty, with the same kind.
 */
#include "catalog/CatalogBuilder.h"

#include "catalog/CatalogData.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

using detail::CatalogData;
using detail::fromUtf8;
using detail::ItemRecord;

// Lookup state needed only while items are added. Its indexes point into the lists of the current
// CatalogData, so the two are always replaced together.
struct CatalogBuilder::Interning
{
    // The empty id holds index 0 from the start, which agrees with the initial lastCategory and
    // lastCategoryIndex: a first item without a category already takes the shortcut in addItem().
    std::unordered_map<std::string, quint32> categories{{std::string(), 0u}};
    std::unordered_map<std::string, quint32> extensions;
    // Indexed by category index, so it must grow by one entry with each new id.
    std::vector<qint64> categoryCounts{0};
    // The last lookups: consecutive items usually share a category and an extension.
    std::string lastCategory;
    quint32 lastCategoryIndex = 0;
    std::string lastExtension;
    quint32 lastExtensionIndex = 0;
};

CatalogBuilder::CatalogBuilder(CatalogKind kind)
    : d(std::make_unique<CatalogData>())
    , m_interning(std::make_unique<Interning>())
{
    d->kind = kind;
}

// Defined here because the unique_ptr members need the complete CatalogData and Interning types to
// destroy them.
CatalogBuilder::~CatalogBuilder() = default;

void CatalogBuilder::reserve(size_t items, size_t textBytes)
{
    d->records.reserve(items);
    d->text.reserve(textBytes);
}

void CatalogBuilder::addItem(CatalogKind kind, std::string_view id, std::string_view name,
                             std::optional<std::string_view> icon, std::optional<std::string_view> extension,
                             std::string_view categoryId, qint64 added, std::optional<std::string_view> rating,
                             std::string_view epgChannelId, qint64 archiveDays)
{
    ItemRecord r;
    r.added = added;
    r.kind = quint8(kind);
    // One offset serves id, name, icon and rating, appended in exactly this order; only their
    // lengths are kept, so changing the order of the appends would make records point at the wrong
    // text.
    r.text = quint32(d->text.size());
    // Offsets are 32-bit. The parsers refuse inputs over maxInputBytes (2 GB); the text they add stays
    // under 4 GiB even where it outgrows its input (an absent id reads "null", numbers are rewritten),
    // since no item adds more than about 4/3 of the bytes it takes in the input.
    Q_ASSERT(d->text.size() + id.size() + name.size() < std::numeric_limits<quint32>::max());
    const auto clamp = [](std::string_view v) { return quint32(v.size()); };
    r.idLength = clamp(id);
    r.nameLength = clamp(name);
    d->text.append(id.data(), id.size());
    d->text.append(name.data(), name.size());
    if (icon) {
        r.flags |= detail::HasIcon;
        r.iconLength = clamp(*icon);
        d->text.append(icon->data(), icon->size());
    }
    if (rating) {
        r.flags |= detail::HasRating;
        r.ratingLength = clamp(*rating);
        d->text.append(rating->data(), rating->size());
    }
    // An overlong guide id is dropped whole rather than cut, as a shortened id would name a
    // different channel; its length must also fit the 16-bit field below.
    if (epgChannelId.size() > detail::maxEpgIdBytes)
        epgChannelId = {};
    archiveDays = std::clamp<qint64>(archiveDays, 0, detail::maxArchiveDays);
    // The live list stays empty until an item needs it, and from then on has one entry per record.
    // If the third item is the first with a guide id, two blank entries are filled in before its
    // own is pushed.
    if (!epgChannelId.empty() || archiveDays > 0 || !d->live.empty()) {
        if (d->live.empty()) {
            // The first item with live members: the ones before it had none.
            d->live.resize(d->records.size());
            std::fill(d->live.begin(), d->live.end(), detail::LiveRecord{});
        }
        detail::LiveRecord l;
        l.epgText = quint32(d->text.size());
        l.epgLength = quint16(epgChannelId.size());
        l.archiveDays = quint16(archiveDays);
        d->text.append(epgChannelId.data(), epgChannelId.size());
        d->live.push_back(l);
    }

    Interning &in = *m_interning;
    if (categoryId == in.lastCategory) {
        r.category = in.lastCategoryIndex;
    } else {
        // The candidate index is the current list size, so a new id gets the position it is
        // appended to; for a known id try_emplace leaves the stored index alone.
        auto [it, inserted] = in.categories.try_emplace(std::string(categoryId), quint32(d->categoryIds.size()));
        if (inserted) {
            d->categoryIds.append(fromUtf8(categoryId));
            d->categoryIdBytes.emplace_back(categoryId);
            in.categoryCounts.push_back(0);
        }
        r.category = it->second;
        in.lastCategory.assign(categoryId);
        in.lastCategoryIndex = r.category;
    }
    ++in.categoryCounts[r.category];

    if (extension) {
        // Index 0 means that no extension is remembered yet; without this test an empty extension
        // would match the initially empty lastExtension.
        if (in.lastExtensionIndex != 0 && *extension == in.lastExtension) {
            r.extension = in.lastExtensionIndex;
        } else {
            auto it = in.extensions.find(std::string(*extension));
            if (it == in.extensions.end()) {
                it = in.extensions.emplace(std::string(*extension), quint32(d->extensions.size())).first;
                d->extensions.append(fromUtf8(*extension));
                d->extensionBytes.emplace_back(*extension);
            }
            r.extension = it->second;
            in.lastExtension.assign(*extension);
            in.lastExtensionIndex = r.extension;
        }
    }
    // Pushed last, since the live back-fill above takes records.size() as the number of earlier
    // items.
    d->records.push_back(r);
}

// Converts the item's texts to UTF-8 and passes views of them on, so the byte arrays must live
// until the call returns. Presence is passed separately from content: an icon that is present but
// empty stays present.
void CatalogBuilder::addItem(const CatalogItem &item)
{
    const QByteArray id = item.id().toUtf8();
    const QByteArray name = item.name().toUtf8();
    const auto icon = item.icon();
    const auto ext = item.extension();
    const auto rating = item.rating();
    const QByteArray iconBytes = icon ? icon->toUtf8() : QByteArray();
    const QByteArray extBytes = ext ? ext->toUtf8() : QByteArray();
    const QByteArray ratingBytes = rating ? rating->toUtf8() : QByteArray();
    const QByteArray category = item.categoryId().toUtf8();
    const QByteArray epgId = item.epgChannelId().toUtf8();
    const auto sv = [](const QByteArray &b) { return std::string_view(b.constData(), size_t(b.size())); };
    addItem(item.kind(), sv(id), sv(name), icon ? std::optional(sv(iconBytes)) : std::nullopt,
            ext ? std::optional(sv(extBytes)) : std::nullopt, sv(category), item.added(),
            rating ? std::optional(sv(ratingBytes)) : std::nullopt, sv(epgId), item.archiveDays());
}

void CatalogBuilder::addCategory(Category category)
{
    d->categories.append(std::move(category));
}

// Looks the id up without interning it, so an unknown id gives 0 and leaves no trace. The answer
// reader uses this to leave out categories without items.
qint64 CatalogBuilder::countOfCategory(std::string_view categoryId) const
{
    const auto it = m_interning->categories.find(std::string(categoryId));
    return it == m_interning->categories.end() ? 0 : m_interning->categoryCounts[it->second];
}

// Categories, text and reserved space go as well, not just the records. The answer reader calls
// this before reading a list again from the start, so items from the failed first pass are not
// added twice.
void CatalogBuilder::clearItems()
{
    const CatalogKind kind = d->kind;
    d = std::make_unique<CatalogData>();
    d->kind = kind;
    m_interning = std::make_unique<Interning>();
}

void CatalogBuilder::sortNewestFirst()
{
    // Sorting (time, row) keys in place and gathering the records once is much cheaper than moving
    // 40-byte records around; the row keeps equal times in their original order.
    struct Key
    {
        qint64 added;
        quint32 row;
        bool operator<(const Key &other) const // newest first
        {
            // std::sort is not stable by itself; comparing rows on equal times makes it so. Times
            // 5, 9, 9 in rows 0, 1, 2 come out as rows 1, 2, 0.
            return added != other.added ? added > other.added : row < other.row;
        }
    };
    const size_t count = d->records.size();
    bool sorted = true;
    for (size_t i = 1; i < count && sorted; ++i)
        sorted = d->records[i - 1].added >= d->records[i].added;
    // Equal neighbours count as sorted, so a list already in order costs one pass and no
    // allocation.
    if (sorted)
        return;
    detail::RawBuffer<Key> keys;
    keys.resize(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = Key{d->records[i].added, quint32(i)};
    std::sort(keys.begin(), keys.end());
    detail::RawBuffer<ItemRecord> ordered;
    ordered.resize(count);
    for (size_t i = 0; i < count; ++i)
        ordered[i] = d->records[keys[i].row];
    d->records = std::move(ordered);
    // Live entries are matched to records by row, so they must be moved by the same keys. The text
    // block stays put because records carry their offsets with them.
    if (!d->live.empty()) {
        detail::RawBuffer<detail::LiveRecord> live;
        live.resize(count);
        for (size_t i = 0; i < count; ++i)
            live[i] = d->live[keys[i].row];
        d->live = std::move(live);
    }
}

Catalog CatalogBuilder::build(qint64 loadedAtMs)
{
    d->loadedAtMs = loadedAtMs;
    d->records.shrinkToFit();
    d->text.shrinkToFit();
    d->live.shrinkToFit();

    // itemsByCategory as one array of rows grouped by category (counting sort keeps item order).
    const size_t categoryCount = size_t(d->categoryIds.size());
    // Counts go in one slot late, so that the running sum turns them into start positions. Rows
    // with categories 1, 0, 1 give 0, 1, 2 and then 0, 1, 3: category k owns the positions from
    // start[k] up to start[k + 1].
    d->categoryRowStart.assign(categoryCount + 1, 0);
    for (const ItemRecord &r : d->records)
        ++d->categoryRowStart[r.category + 1];
    for (size_t k = 0; k < categoryCount; ++k)
        d->categoryRowStart[k + 1] += d->categoryRowStart[k];
    d->categoryRows.resize(d->records.size());
    // A separate copy of the starts is advanced while filling, leaving categoryRowStart intact. In
    // the example above categoryRows becomes 1, 0, 2.
    std::vector<quint32> next(d->categoryRowStart.begin(), d->categoryRowStart.end() - 1);
    for (quint32 row = 0; row < quint32(d->records.size()); ++row)
        d->categoryRows[next[d->records[row].category]++] = row;
    d->categoryIndex.reserve(qsizetype(categoryCount));
    for (size_t k = 0; k < categoryCount; ++k)
        d->categoryIndex.insert(d->categoryIds.at(qsizetype(k)), quint32(k));

    // Ownership passes to the catalog and the data is const from here on. The builder gets fresh
    // storage at once, so later calls can't reach the finished catalog.
    std::shared_ptr<const CatalogData> data(d.release());
    d = std::make_unique<CatalogData>();
    d->kind = data->kind;
    m_interning = std::make_unique<Interning>();
    return Catalog(std::move(data));
}
