#pragma once

#include "base/CatalogKind.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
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

/// As writeWhole, but the new content is written and synced beside the file first, and only the
/// step that puts it in place runs with `guard` locked and `stillWanted` true; otherwise it is
/// dropped. So a large write holds `guard` for the rename only, and whoever deletes the file under
/// `guard` never waits on the disk. Any thread.
bool writeWholeGuarded(const QString &path, const QByteArray &bytes, std::mutex &guard,
                       const std::function<bool()> &stillWanted);

/// Called by writeWholeGuarded once the new content is on disk, before it takes `guard` (tests
/// only: holds a write at that point).
void setWrittenHookForTests(std::function<void()> hook);

} // namespace AccountFiles
