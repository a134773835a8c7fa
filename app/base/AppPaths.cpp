#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace AppPaths {

QString shareDirectory()
{
    const QString overridden = qEnvironmentVariable("PELMOX_SHARE_DIR");
    if (!overridden.isEmpty())
        return overridden;
    // Before the application object exists (the process set-up) only the kernel knows where we run from.
    const QString binDirectory = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_s)).absolutePath();
    return QDir::cleanPath(binDirectory + u"/../"_s + QStringLiteral(PELMOX_SHARE_SUBDIR));
}

QString assetsDirectory()
{
    return shareDirectory() + u"/assets"_s;
}

QString asset(const QString &relativePath)
{
    return assetsDirectory() + u'/' + relativePath;
}

} // namespace AppPaths
