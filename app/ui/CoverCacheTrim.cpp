/*
 * Sorts a folder's files by modification time and deletes from the old end until the summed sizes
 * fit, while touching a file moves it to the young end.
 */
#include "ui/CoverCacheTrim.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace CoverCacheTrim {

Outcome trimDirectory(const QString &directory, qint64 limitBytes)
{
    Outcome outcome;
    if (directory.isEmpty())
        return outcome;
    // Oldest first; the name breaks ties so the order is the same on every run.
    QFileInfoList files = QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    // Only a successful removal lowers the total. Sizes 40, 30 and 50 with a limit of 100 start at
    // 120; removing the first leaves 80 and the loop stops.
    for (const QFileInfo &file : std::as_const(files)) {
        if (total <= limitBytes)
            break;
        if (QFile::remove(file.filePath())) {
            total -= file.size();
            outcome.removedBytes += file.size();
            ++outcome.removedFiles;
        }
    }
    outcome.keptBytes = total;
    return outcome;
}

void touch(const QString &path)
{
    QFile file(path);
    // ExistingOnly keeps a file that was removed in the meantime from coming back empty.
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

} // namespace CoverCacheTrim
