#pragma once

#include "base/CatalogKind.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace detail {
struct CatalogData;
struct OwnedItem;
} // namespace detail

/// One channel, movie or series.
///
/// A small handle: an item read from a `Catalog` refers to the catalog's shared storage (the catalog
/// keeps its strings as UTF-8 in one block) and turns a field into a QString only when asked. An item
/// can also stand on its own (favourites, merged quality entries); such an item owns its fields.
/// Copying is cheap; an item keeps the storage it refers to alive. Immutable.
///
/// Two items are the same entry when kind and id are equal (operator==). QML reads its kind, id, name
/// and key (item.kind === CatalogKind.filmes).
class CatalogItem
{
    Q_GADGET
    Q_PROPERTY(CatalogKinds::CatalogKind kind READ kind CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)

public:
    /// A null item (isNull(); empty texts, kind canais).
    CatalogItem() = default;

    /// A standalone item. `icon`, `extension` and `rating` are "none" when nullopt.
    CatalogItem(CatalogKind kind, QString id, QString name, std::optional<QString> icon = std::nullopt,
                std::optional<QString> extension = std::nullopt, QString categoryId = {}, qint64 added = 0,
                std::optional<QString> rating = std::nullopt, QString epgChannelId = {}, int archiveDays = 0);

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
    /// The channel's id in the provider's programme guide (XMLTV); empty when none.
    QString epgChannelId() const;
    /// How many days back the provider keeps the channel's broadcasts for catch-up; 0 = no archive.
    int archiveDays() const;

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
