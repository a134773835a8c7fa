/*
 * Finds the data folder from the environment, the application id and the executable's name, and
 * keeps the answer for the process. Existing folders are looked for before one is created, so data
 * already stored under either name stays in use.
 */
#include "storage/AppDataDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

using namespace Qt::StringLiterals;

namespace AppDataDir {
namespace {

std::optional<QString> g_cached;

QString executableBaseName()
{
    // completeBaseName cuts only the last suffix: "tool.test.bin" gives "tool.test".
    const QFileInfo exe(QFile::symLinkTarget(u"/proc/self/exe"_s));
    return exe.completeBaseName();
}

// The host registers the id as the desktop file name; a process without one (a test, a tool) falls
// back to a folder named after its executable.
QString runningApplicationId()
{
    return QGuiApplication::desktopFileName();
}

} // namespace

QString baseDirectory()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty())
        return xdg;
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        return {};
    return home + u"/.local/share"_s;
}

QString resolve(const QString &base, const QString &appId, const QString &executableName)
{
    if (base.isEmpty())
        return {};
    const QDir baseDir(base);
    if (!appId.isEmpty() && baseDir.exists(appId))
        return baseDir.filePath(appId);
    if (!executableName.isEmpty() && baseDir.exists(executableName))
        return baseDir.filePath(executableName);
    const QString name = appId.isEmpty() ? executableName : appId;
    if (name.isEmpty())
        return {};
    const QString folder = baseDir.filePath(name);
    if (!QDir().mkpath(folder))
        return {};
    // Reached only for the folder chosen for creation; folders found above keep their permissions.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString path()
{
    // An empty result is cached too, so a failed lookup is not retried until the reset. The
    // desktop file name must be set before the first call.
    if (!g_cached)
        g_cached = resolve(baseDirectory(), runningApplicationId(), executableBaseName());
    return *g_cached;
}

void resetForTests()
{
    g_cached.reset();
}

} // namespace AppDataDir
