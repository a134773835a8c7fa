#include "catalog/Catalog.h"

#include "catalog/RawBuffer.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Patterns are ASCII, matched case-insensitively anywhere in the name. Without Unicode properties
// PCRE's \b only knows ASCII word characters, so an accented letter ends a word ("Eróticos" stays out).
const QList<QRegularExpression> &adultPatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const QString &source : {u"\\badult(o|os|s)?\\b"_s, u"\\bxxx\\b"_s, u"\\bx{2,}\\b"_s, u"\\b18\\+"_s,
                                      u"\\bporn(o|os)?\\b"_s, u"\\bnsfw\\b"_s, u"\\bsex(o|y)?\\b"_s,
                                      u"\\bero(tic|tica|tico)?\\b"_s, u"\\bhot\\b"_s, u"\\+18"_s}) {
            QRegularExpression re(source, QRegularExpression::CaseInsensitiveOption);
            re.optimize();
            list.append(re);
        }
        return list;
    }();
    return patterns;
}

QString fromUtf8(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

namespace detail {

/// One item: its texts lie one after the other in the catalog's UTF-8 block, starting at `text`
/// (id, name, icon, rating); category ids and extensions are interned.
struct ItemRecord
{
    qint64 added = 0;
    quint32 text = 0;
    quint32 idLength = 0;
    quint32 nameLength = 0;
    quint32 iconLength = 0;
    quint32 ratingLength = 0;
    quint32 category = 0;  ///< index into categoryIds
    quint8 kind = 0;
    quint8 flags = 0;
    quint32 extension = 0; ///< index into extensions; 0 = none
};
static_assert(sizeof(ItemRecord) == 40);

enum : quint8 { HasIcon = 1, HasRating = 2 };

struct CatalogData
{
    CatalogKind kind = CatalogKind::canais;
    qint64 loadedAtMs = 0;
    QList<Category> categories;
    RawBuffer<ItemRecord> records;
    RawBuffer<char> text;
    QList<QString> categoryIds{QString()}; ///< index 0 is the empty id
    QList<QString> extensions{QString()};  ///< index 0 stands for "none"
    std::vector<std::string> categoryIdBytes{std::string()}; ///< categoryIds as UTF-8
    std::vector<std::string> extensionBytes{std::string()};  ///< extensions as UTF-8
    std::vector<quint32> categoryRowStart; ///< rows of category k: categoryRows[start[k], start[k+1])
    std::vector<quint32> categoryRows;
    QHash<QString, quint32> categoryIndex;

    mutable std::once_flag adultOnce;
    mutable QSet<QString> adultIds;
    mutable std::mutex attachmentsMutex;
    mutable std::map<std::type_index, std::shared_ptr<const void>> attachments;

    std::string_view view(quint32 offset, quint32 length) const { return {text.data() + offset, length}; }
    std::string_view id(const ItemRecord &r) const { return view(r.text, r.idLength); }
    std::string_view name(const ItemRecord &r) const { return view(r.text + r.idLength, r.nameLength); }
    std::string_view icon(const ItemRecord &r) const
    {
        return view(r.text + r.idLength + r.nameLength, r.iconLength);
    }
    std::string_view rating(const ItemRecord &r) const
    {
        return view(r.text + r.idLength + r.nameLength + r.iconLength, r.ratingLength);
    }
};

struct OwnedItem
{
    CatalogKind kind = CatalogKind::canais;
    QString id;
    QString name;
    std::optional<QString> icon;
    std::optional<QString> extension;
    QString categoryId;
    qint64 added = 0;
    std::optional<QString> rating;
};

} // namespace detail

using detail::CatalogData;
using detail::ItemRecord;

// ---- CatalogItem ----

CatalogItem::CatalogItem(CatalogKind kind, QString id, QString name, std::optional<QString> icon,
                         std::optional<QString> extension, QString categoryId, qint64 added,
                         std::optional<QString> rating)
    : m_own(std::make_shared<detail::OwnedItem>(detail::OwnedItem{kind, std::move(id), std::move(name), std::move(icon),
                                                                  std::move(extension), std::move(categoryId), added,
                                                                  std::move(rating)}))
{
}

CatalogItem::CatalogItem(std::shared_ptr<const detail::CatalogData> catalog, quint32 row)
    : m_catalog(std::move(catalog))
    , m_row(row)
{
}

QString CatalogItem::id() const
{
    if (m_own)
        return m_own->id;
    return m_catalog ? fromUtf8(m_catalog->id(m_catalog->records[m_row])) : QString();
}

QString CatalogItem::name() const
{
    if (m_own)
        return m_own->name;
    return m_catalog ? fromUtf8(m_catalog->name(m_catalog->records[m_row])) : QString();
}

CatalogKind CatalogItem::kind() const
{
    if (m_own)
        return m_own->kind;
    return m_catalog ? CatalogKind(m_catalog->records[m_row].kind) : CatalogKind::canais;
}

std::optional<QString> CatalogItem::icon() const
{
    if (m_own)
        return m_own->icon;
    if (!m_catalog)
        return std::nullopt;
    const ItemRecord &r = m_catalog->records[m_row];
    if (!(r.flags & detail::HasIcon))
        return std::nullopt;
    return fromUtf8(m_catalog->icon(r));
}

bool CatalogItem::hasIcon() const
{
    if (m_own)
        return m_own->icon.has_value();
    return m_catalog && (m_catalog->records[m_row].flags & detail::HasIcon);
}

std::optional<QString> CatalogItem::extension() const
{
    if (m_own)
        return m_own->extension;
    if (!m_catalog)
        return std::nullopt;
    const quint32 ext = m_catalog->records[m_row].extension;
    if (ext == 0)
        return std::nullopt;
    return m_catalog->extensions.at(ext);
}

QString CatalogItem::categoryId() const
{
    if (m_own)
        return m_own->categoryId;
    return m_catalog ? m_catalog->categoryIds.at(m_catalog->records[m_row].category) : QString();
}

qint64 CatalogItem::added() const
{
    if (m_own)
        return m_own->added;
    return m_catalog ? m_catalog->records[m_row].added : 0;
}

std::optional<QString> CatalogItem::rating() const
{
    if (m_own)
        return m_own->rating;
    if (!m_catalog)
        return std::nullopt;
    const ItemRecord &r = m_catalog->records[m_row];
    if (!(r.flags & detail::HasRating))
        return std::nullopt;
    return fromUtf8(m_catalog->rating(r));
}

QString CatalogItem::key() const
{
    return catalogKindName(kind()) + u':' + id();
}

CatalogItem CatalogItem::withName(const QString &name) const
{
    return CatalogItem(kind(), id(), name, icon(), extension(), categoryId(), added(), rating());
}

bool CatalogItem::operator==(const CatalogItem &other) const
{
    if (m_catalog && m_catalog == other.m_catalog && m_row == other.m_row)
        return true;
    if (isNull() || other.isNull())
        return isNull() == other.isNull();
    return kind() == other.kind() && id() == other.id();
}

size_t qHash(const CatalogItem &item, size_t seed) noexcept
{
    return qHashMulti(seed, int(item.kind()), item.id());
}

// ---- Catalog ----

namespace {
const QList<Category> &emptyCategories()
{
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
    Q_ASSERT(row >= 0 && row < size());
    return CatalogItem(d, quint32(row));
}

QByteArrayView Catalog::idUtf8(qsizetype row) const
{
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
    return bytesView(d->categoryIdBytes[d->records[size_t(row)].category]);
}

CatalogKind Catalog::kindOf(qsizetype row) const
{
    return CatalogKind(d->records[size_t(row)].kind);
}

std::optional<QByteArrayView> Catalog::iconUtf8(qsizetype row) const
{
    const ItemRecord &r = d->records[size_t(row)];
    if (!(r.flags & detail::HasIcon))
        return std::nullopt;
    return bytesView(d->icon(r));
}

std::optional<QByteArrayView> Catalog::extensionUtf8(qsizetype row) const
{
    const ItemRecord &r = d->records[size_t(row)];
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
    const quint32 begin = d->categoryRowStart[k];
    const quint32 end = d->categoryRowStart[k + 1];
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
    const auto found = std::ranges::find(all, categoryId, &Category::id);
    return found == all.end() ? QString() : found->name;
}

QString Catalog::firstCategoryNotAdult() const
{
    const auto &all = categories();
    const auto found = std::ranges::find_if(all, [](const Category &category) { return !isAdultCategoryName(category.name); });
    return found == all.end() ? QString() : found->id;
}

bool isAdultCategoryName(const QString &name)
{
    return std::ranges::any_of(adultPatterns(), [&](const QRegularExpression &re) { return re.match(name).hasMatch(); });
}

std::shared_ptr<const void> Catalog::findAttachment(std::type_index type) const
{
    if (!d)
        return {};
    std::lock_guard lock(d->attachmentsMutex);
    const auto it = d->attachments.find(type);
    return it == d->attachments.end() ? nullptr : it->second;
}

void Catalog::storeAttachment(std::type_index type, std::shared_ptr<const void> value) const
{
    if (!d)
        return;
    std::lock_guard lock(d->attachmentsMutex);
    d->attachments.emplace(type, std::move(value));
}

Catalog Catalog::fromItems(CatalogKind kind, qint64 loadedAtMs, QList<Category> categories,
                           const QList<CatalogItem> &items)
{
    CatalogBuilder builder(kind);
    for (const CatalogItem &item : items)
        builder.addItem(item);
    for (Category &category : categories)
        builder.addCategory(std::move(category));
    return builder.build(loadedAtMs);
}

// ---- CatalogBuilder ----

struct CatalogBuilder::Interning
{
    std::unordered_map<std::string, quint32> categories{{std::string(), 0u}};
    std::unordered_map<std::string, quint32> extensions;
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

CatalogBuilder::~CatalogBuilder() = default;

void CatalogBuilder::reserve(size_t items, size_t textBytes)
{
    d->records.reserve(items);
    d->text.reserve(textBytes);
}

void CatalogBuilder::addItem(CatalogKind kind, std::string_view id, std::string_view name,
                             std::optional<std::string_view> icon, std::optional<std::string_view> extension,
                             std::string_view categoryId, qint64 added, std::optional<std::string_view> rating)
{
    ItemRecord r;
    r.added = added;
    r.kind = quint8(kind);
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

    Interning &in = *m_interning;
    if (categoryId == in.lastCategory) {
        r.category = in.lastCategoryIndex;
    } else {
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
    d->records.push_back(r);
}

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
    const auto sv = [](const QByteArray &b) { return std::string_view(b.constData(), size_t(b.size())); };
    addItem(item.kind(), sv(id), sv(name), icon ? std::optional(sv(iconBytes)) : std::nullopt,
            ext ? std::optional(sv(extBytes)) : std::nullopt, sv(category), item.added(),
            rating ? std::optional(sv(ratingBytes)) : std::nullopt);
}

void CatalogBuilder::addCategory(Category category)
{
    d->categories.append(std::move(category));
}

qint64 CatalogBuilder::countOfCategory(std::string_view categoryId) const
{
    const auto it = m_interning->categories.find(std::string(categoryId));
    return it == m_interning->categories.end() ? 0 : m_interning->categoryCounts[it->second];
}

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
            return added != other.added ? added > other.added : row < other.row;
        }
    };
    const size_t count = d->records.size();
    bool sorted = true;
    for (size_t i = 1; i < count && sorted; ++i)
        sorted = d->records[i - 1].added >= d->records[i].added;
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
}

Catalog CatalogBuilder::build(qint64 loadedAtMs)
{
    d->loadedAtMs = loadedAtMs;
    d->records.shrinkToFit();
    d->text.shrinkToFit();

    // itemsByCategory as one array of rows grouped by category (counting sort keeps item order).
    const size_t categoryCount = size_t(d->categoryIds.size());
    d->categoryRowStart.assign(categoryCount + 1, 0);
    for (const ItemRecord &r : d->records)
        ++d->categoryRowStart[r.category + 1];
    for (size_t k = 0; k < categoryCount; ++k)
        d->categoryRowStart[k + 1] += d->categoryRowStart[k];
    d->categoryRows.resize(d->records.size());
    std::vector<quint32> next(d->categoryRowStart.begin(), d->categoryRowStart.end() - 1);
    for (quint32 row = 0; row < quint32(d->records.size()); ++row)
        d->categoryRows[next[d->records[row].category]++] = row;
    d->categoryIndex.reserve(qsizetype(categoryCount));
    for (size_t k = 0; k < categoryCount; ++k)
        d->categoryIndex.insert(d->categoryIds.at(qsizetype(k)), quint32(k));

    std::shared_ptr<const CatalogData> data(d.release());
    d = std::make_unique<CatalogData>();
    d->kind = data->kind;
    m_interning = std::make_unique<Interning>();
    return Catalog(std::move(data));
}
