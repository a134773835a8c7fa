/*
 * Builds the per-account file names and reads or replaces whole files. A replacement goes either
 * through QSaveFile or, when a mutex and a last-moment check are involved, through SideFile, which
 * splits the slow write and sync from the quick rename. Both create missing parent directories
 * first and report failure as false, and an empty path fails before the disk is touched.
 */
#include "storage/AccountFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns a reference to one shared object, so the setter's assignment is what the writer later
// calls. It has no lock: set the hook before writes start on other threads.
std::function<void()> &writtenHook()
{
    static std::function<void()> hook;
    return hook;
}

// write() may take fewer bytes than asked, so the loop moves on by what was taken: 10 bytes with 4
// written leaves 6, starting at data + 4.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

/// A new file's content, written and synced next to its final place before it takes that place.
/// It is an unnamed file where the file system allows (a kill while it is written leaves nothing
/// behind) and gets a name of its own only at the moment it is renamed into place.
class SideFile
{
public:
    SideFile(const QString &path, const QByteArray &bytes)
    {
        static std::atomic<quint64> counter{0};
        // Process id plus counter keeps concurrent writers of the same path, in one process or
        // several, on different side names.
        m_sidePath = QFile::encodeName(path + u".novo-"_s + QString::number(::getpid()) + u'-'
                                       + QString::number(++counter));
        // O_TMPFILE takes a directory, not a file name. Using the target's own directory keeps
        // both on one file system, which linkat and rename require.
        m_fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            // O_EXCL refuses an existing name, so m_named is true only for a file created here and
            // the destructor cannot unlink another writer's.
            m_fd = ::open(m_sidePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            m_named = m_fd >= 0;
        }
        m_ok = m_fd >= 0 && writeAll(m_fd, bytes) && ::fsync(m_fd) == 0;
    }
    ~SideFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_named)
            ::unlink(m_sidePath.constData());
    }
    SideFile(const SideFile &) = delete;
    SideFile &operator=(const SideFile &) = delete;

    bool ok() const { return m_ok; }
    bool replace(const QString &path)
    {
        if (!m_named) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            // Gives the open unnamed file its name through its /proc link. linkat cannot replace
            // an existing file, hence the separate rename onto the target.
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, m_sidePath.constData(), AT_SYMLINK_FOLLOW) != 0)
                return false;
            m_named = true;
        }
        if (::rename(m_sidePath.constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        // The side name no longer exists after the rename, so the destructor has nothing to
        // unlink.
        m_named = false;
        return true;
    }

private:
    QByteArray m_sidePath;
    int m_fd = -1;
    bool m_named = false;
    bool m_ok = false;
};

} // namespace

namespace AccountFiles {

QString accountPart(const QString &username)
{
    QString part = username;
    for (QChar &c : part) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!kept)
            c = u'_';
    }
    return part;
}

QString catalogCachePath(const QString &dataDir, const QString &username, CatalogKind kind)
{
    if (dataDir.isEmpty())
        return {};
    return dataDir + u"/catalogo_"_s + accountPart(username) + u'_' + catalogKindName(kind) + u".json"_s;
}

QString detailsFilePath(const QString &dataDir, const QString &username)
{
    if (dataDir.isEmpty())
        return {};
    return dataDir + u"/fichas_"_s + accountPart(username) + u".json"_s;
}

std::optional<QByteArray> readWhole(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error; without this check a partial read would
    // pass for the whole file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    // Owner-only like the preferences: the files name the account and what it watches.
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before the content goes in, so the temporary file is already restricted while it fills.
    file.setPermissions(ownerOnly);
    if (file.write(bytes) != bytes.size())
        return false;
    if (!file.commit())
        return false;
    QFile::setPermissions(path, ownerOnly);
    return true;
}

bool writeWholeGuarded(const QString &path, const QByteArray &bytes, std::mutex &guard,
                       const std::function<bool()> &stillWanted)
{
    if (path.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    SideFile side(path, bytes); // a kill before the rename leaves the old file whole
    if (!side.ok())
        return false;
    if (writtenHook())
        writtenHook()();
    // Declared after `side`, so the mutex is released before a dropped side file is closed and
    // removed. `stillWanted` runs with it held and must not lock it again.
    std::lock_guard lock(guard);
    if (!stillWanted())
        return false; // the side file goes with `side`
    return side.replace(path);
}

void setWrittenHookForTests(std::function<void()> hook)
{
    writtenHook() = std::move(hook);
}

} // namespace AccountFiles
