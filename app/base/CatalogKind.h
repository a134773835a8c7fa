#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

namespace CatalogKinds {
Q_NAMESPACE

/// The three catalogs of a provider server. The numeric value is the order index that files store
/// (the "t" member of an item record), so never reorder these. QML names them: CatalogKind.filmes
/// (int-sized: QML carries enum values as ints).
enum class CatalogKind {
    canais = 0, ///< live channels
    filmes = 1, ///< movies
    series = 2, ///< series
};
Q_ENUM_NS(CatalogKind)

} // namespace CatalogKinds

using CatalogKind = CatalogKinds::CatalogKind;

inline constexpr int catalogKindCount = 3;

/// The value name: "canais", "filmes" or "series" (also used in cache file names and item keys).
inline QString catalogKindName(CatalogKind kind)
{
    switch (kind) {
    case CatalogKind::canais:
        return QStringLiteral("canais");
    case CatalogKind::filmes:
        return QStringLiteral("filmes");
    case CatalogKind::series:
        return QStringLiteral("series");
    }
    return {};
}

inline constexpr int catalogKindIndex(CatalogKind kind)
{
    return int(kind);
}

/// The kind stored at `index`, or nullopt when the index is outside 0..2.
inline constexpr std::optional<CatalogKind> catalogKindFromIndex(qint64 index)
{
    if (index < 0 || index >= catalogKindCount)
        return std::nullopt;
    return CatalogKind(index);
}
