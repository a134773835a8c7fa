#pragma once

// The storage behind Catalog and the CatalogItem handles that refer to it. Private to the catalog's
// own files.

#include "base/CatalogKind.h"
#include "catalog/Catalog.h"
#include "catalog/RawBuffer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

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

/// What only live channels carry: kept beside the records, and only in catalogs where some item has
/// it, so movie and series catalogs pay nothing for it.
struct LiveRecord
{
    quint32 epgText = 0;   ///< offset of the guide channel id in the text block
    quint16 epgLength = 0; ///< 0 = none
    quint16 archiveDays = 0;
};
static_assert(sizeof(LiveRecord) == 8);
/// Longer guide ids count as none (no guide names a channel that long); longer archives are cut.
constexpr size_t maxEpgIdBytes = 0xFFFF;
constexpr int maxArchiveDays = 0xFFFF;

struct CatalogData
{
    CatalogKind kind = CatalogKind::canais;
    qint64 loadedAtMs = 0;
    QList<Category> categories;
    RawBuffer<ItemRecord> records;
    RawBuffer<char> text;
    RawBuffer<LiveRecord> live; ///< empty, or one per record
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
    std::string_view epgChannelId(size_t row) const
    {
        if (live.empty())
            return {};
        const LiveRecord &l = live[row];
        return view(l.epgText, l.epgLength);
    }
    int archiveDays(size_t row) const { return live.empty() ? 0 : live[row].archiveDays; }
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
    QString epgChannelId;
    int archiveDays = 0;
};

inline QString fromUtf8(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace detail
