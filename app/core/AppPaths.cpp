/*
 * Builds paths below the share directory: with PELMOX_SHARE_DIR set to /opt/x, asset("logo.png")
 * gives /opt/x/assets/logo.png; unset or empty, the path starts from the executable's own
 * directory.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace AppPaths {

QString shareDirectory()
{
    const QString overridden = qEnvironmentVariable("PELMOX_SHARE_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../"_s + QStringLiteral(PELMOX_SHARE_SUBDIR));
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
