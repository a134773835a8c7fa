#pragma once

#include "catalog/Catalog.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringView>

/// Title search over one catalog, and the catalog's title index by match key (`porNome`).
///
/// Both keep derived data with the catalog object (Catalog::attachment): the folded names for search
/// and the match-key index are built on first use, shared by every screen, and dropped together with
/// the catalog, so a reloaded catalog gets fresh ones.

/// The most hits a search returns.
inline constexpr qsizetype searchHitLimit = 300;

/// Screens search only when the trimmed query has at least this many characters; with fewer they show
/// the selected category instead.
inline constexpr qsizetype searchMinimumLength = 2;

/// True when `query` is long enough to search (trimmed length at least 2).
bool isSearchQuery(QStringView query);

/// The items (of every category, in catalog order) whose folded name contains the folded query;
/// at most 300, without ranking. Empty when the folded query is empty.
QList<CatalogItem> searchCatalog(const Catalog &catalog, QStringView query);
/// The rows of those items.
QList<qsizetype> searchCatalogRows(const Catalog &catalog, QStringView query);
/// The same over a plain list (folds every name on every call).
QList<CatalogItem> searchCatalog(const QList<CatalogItem> &items, QStringView query);

/// Builds the folded names of a catalog ahead of the first keystroke. Safe to call from a worker
/// thread; later searches reuse the result.
void prepareCatalogSearch(const Catalog &catalog);

/// Starts building, once per catalog object and on a worker thread, what the first search and the
/// first similar-titles answer over a loaded catalog need (over 250,000 titles about a second of
/// work): the folded names, and for movies and series the match-key index. The future finishes when
/// they are ready; callers on the interface thread await it before searchCatalogRows or porNomeRows,
/// which would otherwise build them there. A null catalog answers a finished future.
QFuture<void> prepareCatalogIndexes(const Catalog &catalog);

/// The catalog's items whose name has the match key `key`, in catalog order (the `porNome` index,
/// built on first use).
QList<CatalogItem> porNome(const Catalog &catalog, QStringView key);
/// The rows of those items.
QList<quint32> porNomeRows(const Catalog &catalog, QStringView key);
