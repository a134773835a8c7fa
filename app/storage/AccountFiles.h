#pragma once

#include "base/CatalogKind.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// Names and whole-file access for the per-account cache files in the application data directory.
namespace AccountFiles {

/// The user name with every character outside A–Z, a–z and 0–9 replaced by "_", one for one
/// (UTF-16 units, so "a.b" and "a_b" share their files).
QString accountPart(const QString &username);

/// dataDir + "/catalogo_" + account part + "_" + kind name + ".json"; empty when dataDir is empty.
QString catalogCachePath(const QString &dataDir, const QString &username, CatalogKind kind);

/// dataDir + "/fichas_" + account part + ".json"; empty when dataDir is empty.
QString detailsFilePath(const QString &dataDir, const QString &username);

/// The whole file, or nullopt when it is missing or unreadable. Any thread.
std::optional<QByteArray> readWhole(const QString &path);

/// Replaces the file atomically (the old content stays whole until the new one is complete).
/// False on failure. Any thread.
bool writeWhole(const QString &path, const QByteArray &bytes);

} // namespace AccountFiles
