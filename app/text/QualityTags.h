#pragma once

#include "catalog/Catalog.h"

#include <QList>
#include <QString>
#include <QStringView>

/// Picture quality written into live channel names ("Globo HD", "Globo ⁴ᴷ", "[L] Globo FHD"): reading
/// it, removing it to get the channel's base name, merging the variants of one channel into one list
/// entry and listing a channel's variants. Live channels only; movie and series titles are never merged.

/// 4 ultra HD, 3 full HD, 2 HD, 1 SD written in the name, 0 no quality mark.
using QualityLevel = int;

/// The first of the 4K, FHD, HD and SD tests that the name passes (in that order), else 0.
QualityLevel qualityLevel(QStringView name);

/// "4K", "FHD", "HD", or "SD" for levels 1 and 0.
QString qualityLabel(QualityLevel level);

/// The name without quality marks, collapsed spaces and separators at its ends; may be empty.
QString stripQualityTags(QStringView name);

/// Same entry (kind and id), or variants of one channel: same non-empty base name.
bool isSameChannel(const CatalogItem &a, const CatalogItem &b);

/// One quality choice of a channel.
struct QualityVariant
{
    CatalogItem item;
    QString label;
    QualityLevel level = 0;
};

/// The variants of `chosen` among all channels of the live catalog, best first: one per label, the
/// first channel in catalog order wins a label, except that the chosen channel always represents its
/// own label. Empty when the chosen name is nothing but quality marks.
/// The base names of the catalog's channels are computed once per catalog and kept with it.
QList<QualityVariant> qualityVariants(const CatalogItem &chosen, const Catalog &liveCatalog);
/// The same over a plain list of channels in catalog order.
QList<QualityVariant> qualityVariants(const CatalogItem &chosen, const QList<CatalogItem> &channels);

/// One entry per base name, in the order the names first appear: a group of variants is listed under
/// its base name and plays its HD variant (else its SD-labelled one, else the lowest remaining one),
/// with the first cover of the group when the chosen variant has none.
QList<CatalogItem> collapseQualityVariants(const QList<CatalogItem> &channels);
