#include "base/SecretRedaction.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

void replaceSecret(QString &text, const QString &secret)
{
    if (secret.size() < 3)
        return;
    text.replace(secret, u"***"_s);
    // Addresses carry the secret as a URI component ("%20" for a space).
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret, QByteArrayLiteral("!*'()")));
    if (encoded != secret)
        text.replace(encoded, u"***"_s, Qt::CaseInsensitive);
}

} // namespace

QString redactSecrets(QStringView input, const QStringList &secrets)
{
    static const QRegularExpression streamPath(u"/(live|movie|series|timeshift)/[^/\\s]+/[^/\\s]+/"_s);
    static const QRegularExpression userInfo(u"(://)[^/@\\s]+@"_s);
    static const QRegularExpression queryValue(u"([?&](?:username|password)=)[^&\\s'\"]*"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    QString text = input.toString();
    text.replace(streamPath, u"/\\1/***/***/"_s);
    text.replace(userInfo, u"\\1***@"_s);
    text.replace(queryValue, u"\\1***"_s);
    // Longest first, so a user name inside the password does not leave half of the password behind.
    QStringList ordered = secrets;
    std::sort(ordered.begin(), ordered.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &secret : std::as_const(ordered))
        replaceSecret(text, secret);
    return text;
}
