/*
 * Builds play addresses from an account's server, user name and password, and re-targets stored
 * addresses to another account. The three builders differ only in the kind and extension they pass
 * to address(), which encodes the credentials. addressForAccount works the other way round: it
 * takes the kind and tail out of a stored address and puts the given account's parts around them.
 */
#include "playback/StreamAddress.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString address(const ServerCredentials &credentials, QStringView kind, const QString &id, const QString &extension)
{
    return credentials.baseUrl() + u'/' + kind + u'/' + encodeUriComponent(credentials.username()) + u'/'
           + encodeUriComponent(credentials.password()) + u'/' + id + u'.' + extension;
}

QString extensionOr(const std::optional<QString> &extension, const QString &fallback)
{
    // A blank extension counts as a missing one, so "  " gives the fallback too.
    if (!extension || extension->trimmed().isEmpty())
        return fallback;
    return *extension;
}

} // namespace

QString encodeUriComponent(const QString &text)
{
    // toPercentEncoding keeps ALPHA, DIGIT, "-", ".", "_" and "~"; a URI component also keeps these.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString streamUrl(const CatalogItem &item, const ServerCredentials &credentials)
{
    switch (item.kind()) {
    case CatalogKind::canais:
        return address(credentials, u"live", item.id(), u"ts"_s);
    case CatalogKind::filmes:
        return address(credentials, u"movie", item.id(), extensionOr(item.extension(), u"mp4"_s));
    case CatalogKind::series:
        return {};
    }
    return {};
}

QString episodeUrl(const QString &episodeId, const std::optional<QString> &extension,
                   const ServerCredentials &credentials)
{
    return address(credentials, u"series", episodeId, extensionOr(extension, u"mp4"_s));
}

QString liveUrl(const QString &streamId, const ServerCredentials &credentials)
{
    return address(credentials, u"live", streamId, u"ts"_s);
}

QString addressForAccount(const QString &stored, const ServerCredentials &credentials)
{
    // Older entries carry an account's credentials ("/movie/user/password/10.mp4"); newer ones are
    // stored without them ("/movie/10.mp4").
    static const QRegularExpression withCredentials(u"^https?://[^/]+/(movie|series|live)/[^/]+/[^/]+/(.*[^/])$"_s);
    static const QRegularExpression withoutCredentials(u"^https?://[^/]+/(movie|series|live)/(.*[^/])$"_s);
    // The order matters: the looser pattern also matches an address with credentials, but would
    // capture "user/password/10.mp4" as the tail, and the old credentials would end up behind the
    // new ones.
    QRegularExpressionMatch match = withCredentials.match(stored);
    if (!match.hasMatch())
        match = withoutCredentials.match(stored);
    const QString base = credentials.baseUrl();
    if (!match.hasMatch() || base.isEmpty())
        return stored;
    // From "/movie/user/password/10.mp4" the captures are "movie" and "10.mp4"; the tail goes back
    // in as it was stored, without being encoded again.
    return base + u'/' + match.capturedView(1) + u'/' + encodeUriComponent(credentials.username()) + u'/'
           + encodeUriComponent(credentials.password()) + u'/' + match.capturedView(2);
}
