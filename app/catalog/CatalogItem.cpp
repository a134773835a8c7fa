/*
 * Gives one item interface over two kinds of storage: a row in a shared catalog, or a set of
 * fields the item owns. Each field accessor asks m_own first, then m_catalog, and falls back to an
 * empty default when neither is set, which is the null item. Catalog texts are converted from
 * UTF-8 on every call, so callers that need one repeatedly should keep the result. Key, copy,
 * comparison and hash are built on those accessors and so work for both kinds.
 */
#include "catalog/CatalogItem.h"

#include "catalog/CatalogData.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using detail::fromUtf8;
using detail::ItemRecord;

// Archive days are held to the range a LiveRecord can store, so both kinds of item agree: -1
// becomes 0 and 70000 becomes 65535.
CatalogItem::CatalogItem(CatalogKind kind, QString id, QString name, std::optional<QString> icon,
                         std::optional<QString> extension, QString categoryId, qint64 added,
                         std::optional<QString> rating, QString epgChannelId, int archiveDays)
    : m_own(std::make_shared<detail::OwnedItem>(detail::OwnedItem{kind, std::move(id), std::move(name), std::move(icon),
                                                                  std::move(extension), std::move(categoryId), added,
                                                                  std::move(rating), std::move(epgChannelId),
                                                                  std::clamp(archiveDays, 0, detail::maxArchiveDays)}))
{
}

// The row is not checked here; it must be a valid index into the catalog's records.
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
    // The flag, not the length, decides presence, so an icon that is present but empty stays
    // distinct from none.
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
    // Index 0 is the reserved entry for "none", so it must not be returned as an empty extension.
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

QString CatalogItem::epgChannelId() const
{
    if (m_own)
        return m_own->epgChannelId;
    // Takes the row rather than the record, because guide ids live in the parallel live array,
    // which is empty in catalogs that have none.
    return m_catalog ? fromUtf8(m_catalog->epgChannelId(m_row)) : QString();
}

int CatalogItem::archiveDays() const
{
    if (m_own)
        return m_own->archiveDays;
    return m_catalog ? m_catalog->archiveDays(m_row) : 0;
}

QString CatalogItem::key() const
{
    return catalogKindName(kind()) + u':' + id();
}

CatalogItem CatalogItem::withName(const QString &name) const
{
    // The result owns its fields and no longer keeps the catalog alive. Called on a null item, it
    // gives an item that is not null.
    return CatalogItem(kind(), id(), name, icon(), extension(), categoryId(), added(), rating(), epgChannelId(),
                       archiveDays());
}

bool CatalogItem::operator==(const CatalogItem &other) const
{
    // Settles handles to the same row without building strings. The m_catalog test keeps two items
    // without a catalog, both at row 0, from matching here.
    if (m_catalog && m_catalog == other.m_catalog && m_row == other.m_row)
        return true;
    // Without this, a null item would equal a real one of kind canais with an empty id.
    if (isNull() || other.isNull())
        return isNull() == other.isNull();
    return kind() == other.kind() && id() == other.id();
}

size_t qHash(const CatalogItem &item, size_t seed) noexcept
{
    // Hashes just what operator== compares, so a catalog item and its standalone copy land in the
    // same bucket. Adding another field, such as the name, would break lookups.
    return qHashMulti(seed, int(item.kind()), item.id());
}
