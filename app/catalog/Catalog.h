#pragma once

#include "base/CatalogKind.h"
#include "catalog/CatalogItem.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <typeindex>

namespace detail {
struct CatalogData;
struct OwnedItem;
} // namespace detail

/// One category of a catalog, in the provider's order.
struct Category
{
    QString id;    ///< the provider's category id ("null" when the provider sent none)
    QString name;  ///< trimmed display name
    qint64 total = 0; ///< number of items of the catalog in this category (> 0 in a loaded catalog)

    bool operator==(const Category &) const = default;
};

/// One loaded catalog: categories and items, never changed after creation.
///
/// A cheap-to-copy handle to shared immutable storage: copies are the same catalog (identity() is
/// equal). Created in a background worker by the catalog parser, then shared read-only by every
/// screen on the UI thread. Items are kept as fixed-size records over one UTF-8 block; categories of
/// items are interned, and the items of a category are lists of row numbers.
class Catalog
{
public:
    /// An empty null catalog (isNull()).
    Catalog() = default;

    bool isNull() const { return !d; }

    /// The catalog this was loaded as (items carry their own kind as well).
    CatalogKind kind() const;
    /// When the catalog was fetched from the network (kept through the cache file).
    QDateTime loadedAt() const;
    qint64 loadedAtMs() const;

    /// In the provider's order; only categories with at least one item.
    const QList<Category> &categories() const;

    /// Number of items. Channels are in the provider's order, movies and series newest first.
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    /// The item at `row` (0 ≤ row < size()).
    CatalogItem item(qsizetype row) const;

    /// Fast field access by row without making an item (for indexes over many rows).
    QByteArrayView idUtf8(qsizetype row) const;
    QByteArrayView nameUtf8(qsizetype row) const;
    QString name(qsizetype row) const;
    qint64 added(qsizetype row) const;
    QByteArrayView categoryIdUtf8(qsizetype row) const;
    CatalogKind kindOf(qsizetype row) const;
    std::optional<QByteArrayView> iconUtf8(qsizetype row) const;
    std::optional<QByteArrayView> extensionUtf8(qsizetype row) const;
    std::optional<QByteArrayView> ratingUtf8(qsizetype row) const;
    /// The guide channel id (empty when none) and the archive days (0 = none) of a live channel.
    QByteArrayView epgChannelIdUtf8(qsizetype row) const;
    int archiveDays(qsizetype row) const;

    /// Iterates all items in order: `for (const CatalogItem &item : catalog.items())`.
    class ItemIterator
    {
    public:
        using value_type = CatalogItem;
        using difference_type = std::ptrdiff_t;
        ItemIterator() = default;
        ItemIterator(const Catalog *catalog, qsizetype row) : m_catalog(catalog), m_row(row) { }
        CatalogItem operator*() const { return m_catalog->item(m_row); }
        ItemIterator &operator++() { ++m_row; return *this; }
        ItemIterator operator++(int) { auto old = *this; ++m_row; return old; }
        bool operator==(const ItemIterator &other) const { return m_row == other.m_row; }

    private:
        const Catalog *m_catalog = nullptr;
        qsizetype m_row = 0;
    };
    struct ItemRange
    {
        const Catalog *catalog;
        ItemIterator begin() const { return ItemIterator(catalog, 0); }
        ItemIterator end() const { return ItemIterator(catalog, catalog->size()); }
        qsizetype size() const { return catalog->size(); }
    };
    /// All items; the range refers to this Catalog object, which must outlive the loop.
    ItemRange items() const { return ItemRange{this}; }
    /// All items as a list (makes one handle per item; prefer items() or rows for large catalogs).
    QList<CatalogItem> itemList() const;

    /// Rows of the items whose categoryId is `categoryId`, in item order; empty for an unknown id.
    std::span<const quint32> rowsOfCategory(QStringView categoryId) const;
    /// The items of a category, in item order (itemsByCategory); empty for an id without items.
    QList<CatalogItem> itemsOfCategory(QStringView categoryId) const;

    /// Ids of the categories whose name is adult (isAdultCategoryName), computed on first use from the
    /// names alone, so the answer never depends on what else exists yet.
    const QSet<QString> &adultCategoryIds() const;
    /// Whether `categoryId` is an adult category of this catalog, whether or not adult content is
    /// currently unlocked (the parental lock decides what that means for a list).
    bool isAdultCategory(const QString &categoryId) const;
    /// The name of the category `categoryId`; empty when there is none.
    QString categoryName(QStringView categoryId) const;
    /// The first category whose name is not adult, where a screen opens; empty when all are adult.
    QString firstCategoryNotAdult() const;

    /// Same storage (copies of one loaded catalog).
    const void *identity() const { return d.get(); }
    bool operator==(const Catalog &other) const { return d == other.d; }

    /// A per-catalog cache of derived data (for example a title index), built by `make` on first use
    /// and dropped with the catalog. The value must refer to items by row, never hold CatalogItem or
    /// Catalog handles (that would keep the catalog alive for ever). Any thread: two threads asking
    /// for the same one at once may both build it, and both results are equal.
    template<typename T>
    std::shared_ptr<const T> attachment(const std::function<std::shared_ptr<const T>(const Catalog &)> &make) const
    {
        auto found = findAttachment(std::type_index(typeid(T)));
        if (found)
            return std::static_pointer_cast<const T>(found);
        std::shared_ptr<const T> made = make(*this);
        storeAttachment(std::type_index(typeid(T)), made);
        return made;
    }

    /// Builds a catalog from ready items (tests, fixtures). The items keep the given order; totals of
    /// `categories` are taken as given.
    static Catalog fromItems(CatalogKind kind, qint64 loadedAtMs, QList<Category> categories,
                             const QList<CatalogItem> &items);

private:
    friend class CatalogBuilder;
    explicit Catalog(std::shared_ptr<const detail::CatalogData> data) : d(std::move(data)) { }
    std::shared_ptr<const void> findAttachment(std::type_index type) const;
    void storeAttachment(std::type_index type, std::shared_ptr<const void> value) const;

    std::shared_ptr<const detail::CatalogData> d;
};

