#pragma once

#include "base/ServerCredentials.h"
#include "catalog/Catalog.h"
#include "library/ProgressStore.h"

#include <QList>
#include <QString>

/// The home page's list rules, free of any window or request so tests read them as tables.
namespace HomeRules {

/// How many titles the hero banner rotates through, and how many of each kind it draws from.
inline constexpr int heroSize = 6;
inline constexpr int heroPool = 10;
/// The ranked rows' length.
inline constexpr int rankedSize = 10;

/// The first `count` rows of `catalog` (newest first already) whose category is not hidden while
/// `hideAdult`.
QList<quint32> newestRows(const Catalog &catalog, int count, bool hideAdult);

/// The hero titles: movie and series alternating from the newest ten of each, the other kind filling
/// the places when one runs short; at most six.
QList<CatalogItem> heroList(const Catalog &movies, const Catalog &series, bool hideAdult);

/// "60m", "1h 1m": what is left of a title, minutes rounded to the nearest.
QString remainingTime(qint64 position, qint64 duration);

/// position / duration clamped to 0..1; 0 when the duration is under a second.
double watchedFraction(qint64 position, qint64 duration);

/// A stored stream address moved to the current account's server and login, so titles started on
/// another address or account of the same provider still play; other addresses stay as they are.
QString retargetAddress(const QString &stored, const ServerCredentials &credentials);

/// The catalog item a progress entry belongs to (the movie, or the series of an episode); null when
/// the title is no longer in the catalog.
CatalogItem titleOfEntry(const ProgressEntry &entry, const Catalog &movies, const Catalog &series);

/// The entries the "Continue Assistindo" row shows: those whose title is in a hidden adult category are
/// left out; those whose title left the catalog stay.
QList<ProgressEntry> visibleContinueEntries(const QList<ProgressEntry> &entries, const Catalog &movies,
                                            const Catalog &series, bool hideAdult);

} // namespace HomeRules
