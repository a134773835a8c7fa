#include "storage/AccountFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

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
    file.setPermissions(ownerOnly);
    if (file.write(bytes) != bytes.size())
        return false;
    if (!file.commit())
        return false;
    QFile::setPermissions(path, ownerOnly);
    return true;
}

} // namespace AccountFiles
