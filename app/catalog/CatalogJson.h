#pragma once

#include "catalog/Catalog.h"
#include "catalog/CatalogBuilder.h"

#include <QByteArray>

#include <optional>

/// Decoding of the catalog answers of the player API and of catalog cache files, and the cache file
/// form of a Catalog. Pure functions, safe to run in a background worker.
namespace CatalogJson {

/// Builds the catalog of `kind` from the categories answer and the items answer (both UTF-8).
/// Items: the elements of the items list, newest first for movies and series; categories: those of
/// the categories list that have items. An element that is valid JSON but no usable entry (not an
/// object, a "container_extension" that is neither a text nor null, containers nested deeper than
/// 1024 levels) is skipped, and the number skipped goes to the console. Throws RequestError
/// (InvalidJson, or InvalidData for an oversized answer) when an answer is not valid JSON.
Catalog parseAnswers(CatalogKind kind, QByteArray categoriesUtf8, QByteArray itemsUtf8, qint64 loadedAtMs);

/// Reads a cache file's text; nullopt when it deviates in any way from the form toCacheText writes
/// (containers nested deeper than 1024 levels included).
std::optional<Catalog> parseCacheFile(CatalogKind kind, QByteArray text);

/// Reads the cache file at `path` (copied into memory, so a file cut short meanwhile cannot fault); nullopt when it is missing, unreadable or
/// deviates in any way.
std::optional<Catalog> readCacheFile(CatalogKind kind, const QString &path);

/// The cache file form: {"quando": loadedAt ms, "categorias": [{"id","nome","total"}...],
/// "itens": [compact items...]}, compact UTF-8 JSON.
QByteArray toCacheText(const Catalog &catalog);

/// The bytes as valid UTF-8: unchanged when they are, else invalid sequences replaced by U+FFFD (as
/// QString::fromUtf8 replaces them), built in one new block without a UTF-16 copy of the whole.
QByteArray repairUtf8(QByteArray bytes);

} // namespace CatalogJson
