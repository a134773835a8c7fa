#pragma once

#include "base/CatalogKind.h"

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

/// One channel, movie or series.
///
/// A small handle: an item read from a `Catalog` refers to the catalog's shared storage (the catalog
/// keeps its strings as UTF-8 in one block) and turns a field into a QString only when asked. An item
/// can also stand on its own (favourites, merged quality entries); such an item owns its fields.
/// Copying is cheap; an item keeps the storage it refers to alive. Immutable.
///
/// Two items are the same entry when kind and id are equal (operator==).
class CatalogItem
{
public:
    /// A null item (isNull(); empty texts, kind canais).
    CatalogItem() = default;

    /// A standalone item. `icon`, `extension` and `rating` are "none" when nullopt.
    CatalogItem(CatalogKind kind, QString id, QString name, std::optional<QString> icon = std::nullopt,
                std::optional<QString> extension = std::nullopt, QString categoryId = {}, qint64 added = 0,
                std::optional<QString> rating = std::nullopt);

    bool isNull() const { return !m_catalog && !m_own; }

    QString id() const;
    QString name() const;
    CatalogKind kind() const;
    /// Poster or logo URL; present only for values that begin with "http".
    std::optional<QString> icon() const;
    bool hasIcon() const;
    /// Container extension of a movie file ("mp4", "mkv"), as the provider sent it.
    std::optional<QString> extension() const;
    /// Id of its category; empty when the provider gave none.
    QString categoryId() const;
    /// When the provider added or last changed it, seconds since 1970-01-01 UTC; 0 when unknown.
    qint64 added() const;
    /// The provider's rating text; none when it was empty or "0".
    std::optional<QString> rating() const;

    /// "filmes:123": the kind's value name, ":" and the id. Keys favourites and watch progress.
    QString key() const;

    /// A standalone copy with another display name (merged quality entries keep a cleaned name).
    CatalogItem withName(const QString &name) const;

    /// Same entry: kind and id equal.
    bool operator==(const CatalogItem &other) const;

private:
    friend class Catalog;
    CatalogItem(std::shared_ptr<const detail::CatalogData> catalog, quint32 row);

    std::shared_ptr<const detail::CatalogData> m_catalog;
    std::shared_ptr<const detail::OwnedItem> m_own;
    quint32 m_row = 0;
};

size_t qHash(const CatalogItem &item, size_t seed = 0) noexcept;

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

/// Whether a category name marks adult content: any of the ten adult patterns matches somewhere in the
/// name as the provider sent it (case-insensitive, no normalisation). Thread-safe.
bool isAdultCategoryName(const QString &name);

/// Assembles a Catalog from UTF-8 field values (the parsers feed it straight from the JSON reader).
/// Not thread-safe; one builder per worker task.
class CatalogBuilder
{
public:
    /// Largest input text the parsers accept: every item text is a piece of the input, and the
    /// builder keeps 32-bit offsets into its text block.
    static constexpr qsizetype maxInputBytes = qsizetype(2000) * 1000 * 1000;

    explicit CatalogBuilder(CatalogKind kind);
    ~CatalogBuilder();
    CatalogBuilder(const CatalogBuilder &) = delete;
    CatalogBuilder &operator=(const CatalogBuilder &) = delete;

    void reserve(size_t items, size_t textBytes);

    /// Field values as UTF-8 (invalid bytes are replaced when read back). An absent optional is "none".
    void addItem(CatalogKind kind, std::string_view id, std::string_view name, std::optional<std::string_view> icon,
                 std::optional<std::string_view> extension, std::string_view categoryId, qint64 added,
                 std::optional<std::string_view> rating);
    void addItem(const CatalogItem &item);
    void addCategory(Category category);

    /// Items per categoryId, counted over the items added so far.
    qint64 countOfCategory(std::string_view categoryId) const;

    /// Drops everything added so far.
    void clearItems();

    /// Sorts the items by `added`, newest first (stable, so equal times keep their order).
    void sortNewestFirst();

    /// Finishes the catalog; the builder is empty afterwards.
    Catalog build(qint64 loadedAtMs);

private:
    std::unique_ptr<detail::CatalogData> d;
    struct Interning;
    std::unique_ptr<Interning> m_interning;
};
