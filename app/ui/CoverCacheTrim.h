#pragma once

#include <QString>

/// Keeps the cover file cache under a size limit: the files used longest ago go first. A file's
/// modification time is its last use (the pipeline touches a file when it reads it), because access
/// times are not kept on most desktop file systems.
namespace CoverCacheTrim {

/// The preferences key of the limit, in MiB, and its default.
inline constexpr QStringView preferencesKey = u"capas_limite_mb";
inline constexpr qint64 defaultLimitMiB = 1024;

struct Outcome
{
    int removedFiles = 0;
    qint64 removedBytes = 0;
    qint64 keptBytes = 0;
};

/// Removes the least recently used regular files of `directory` (not below it) until the rest fit in
/// `limitBytes`. Files that cannot be removed are counted as kept.
Outcome trimDirectory(const QString &directory, qint64 limitBytes);

/// Marks `path` as used now.
void touch(const QString &path);

} // namespace CoverCacheTrim
