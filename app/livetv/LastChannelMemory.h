#pragma once

#include "catalog/Catalog.h"

#include <QString>

#include <optional>

/// An account's last previewed channel, kept in the preferences ({"i": stream id, "g": category}) so
/// that the live TV screen opens on it again: shown as chosen, not played.
namespace LastChannelMemory {

/// Where the channel and its category are remembered in the live list.
struct Place
{
    QString categoryId;
    QString channelId;
};

/// The preference that keeps the last channel of `username`.
QString key(const QString &username);
/// Remembers `channel` (written once zaps settle: they come in bursts).
void remember(const QString &username, const CatalogItem &channel);
/// The remembered place when its category can be shown now (in `catalog`, and not hidden by the
/// parental lock); a damaged value only means none.
std::optional<Place> recall(const QString &username, const Catalog &catalog);

} // namespace LastChannelMemory
