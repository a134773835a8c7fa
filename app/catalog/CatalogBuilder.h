#pragma once

#include "base/CatalogKind.h"
#include "catalog/Catalog.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <string_view>

namespace detail {
struct CatalogData;
} // namespace detail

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
    /// `epgChannelId` (empty = none) and `archiveDays` (0 = no archive; clamped to 0..65535) are what a
    /// live channel adds; a guide id over 65535 bytes counts as none.
    void addItem(CatalogKind kind, std::string_view id, std::string_view name, std::optional<std::string_view> icon,
                 std::optional<std::string_view> extension, std::string_view categoryId, qint64 added,
                 std::optional<std::string_view> rating, std::string_view epgChannelId = {}, qint64 archiveDays = 0);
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
