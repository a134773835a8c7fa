/*
 * Interprets the account's JSON object on demand: nothing is cached, so each getter reads m_object
 * again. Address members are trimmed, and servers are compared through a normalised key, which
 * removes duplicates from the address list and finds the one in use. The address list, the index
 * and the label build on each other, so a label always refers to the order that addresses()
 * produces. Changes are made on a copy of the object, which is wrapped anew.
 */
#include "base/ServerCredentials.h"

#include "base/JsonText.h"
#include "base/TextCase.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

QString trimmedText(const json &object, const char *key)
{
    return JsonText::memberText(object, key).trimmed();
}

bool startsWithHttpScheme(const QString &url)
{
    return url.startsWith(u"http://"_s, Qt::CaseInsensitive) || url.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

QString stripTrailingSlashes(QString text)
{
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

QString serverKey(const ServerAddress &address)
{
    QString url = address.url;
    if (url.startsWith(u"http://"_s, Qt::CaseInsensitive))
        url.remove(0, 7);
    else if (url.startsWith(u"https://"_s, Qt::CaseInsensitive))
        url.remove(0, 8);
    return lowerCased(stripTrailingSlashes(url)) + u':' + address.port;
}

bool listed(const QList<ServerAddress> &list, const ServerAddress &address)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const ServerAddress &a) { return sameServer(a, address); });
}

} // namespace

bool sameServer(const ServerAddress &a, const ServerAddress &b)
{
    return serverKey(a) == serverKey(b);
}

// Anything but an object becomes an empty object, because the copies below assign and erase
// members by key, which throws on an array or a string.
ServerCredentials::ServerCredentials(json object)
    : m_object(object.is_object() ? std::move(object) : json::object())
{
}

// Taken as delivered, without the trimming that the address members get; the password likewise.
QString ServerCredentials::username() const
{
    return JsonText::memberText(m_object, "username");
}

QString ServerCredentials::password() const
{
    return JsonText::memberText(m_object, "password");
}

QString ServerCredentials::baseUrl() const
{
    // Slashes go first so that the port pattern, which is anchored at the end, also recognises
    // "host:8080/".
    QString url = stripTrailingSlashes(trimmedText(m_object, "server_url"));
    if (url.isEmpty())
        return {};
    if (!startsWithHttpScheme(url))
        url.prepend(u"http://"_s);
    static const QRegularExpression endsWithPort(u":\\d+$"_s);
    const QString port = trimmedText(m_object, "server_port");
    if (!port.isEmpty() && !endsWithPort.match(url).hasMatch())
        url += u':' + port;
    return url;
}

// Only the address is lowercased; user names that differ in case give different keys.
QString ServerCredentials::accountKey() const
{
    return baseUrl().toLower() + u'\n' + username();
}

ServerAddress ServerCredentials::currentAddress() const
{
    return {trimmedText(m_object, "server_url"), trimmedText(m_object, "server_port")};
}

QList<ServerAddress> ServerCredentials::addresses() const
{
    QList<ServerAddress> list;
    // A null principal counts as absent, and then the address in use is the main one.
    const bool hasPrincipal = JsonText::hasValue(m_object, "server_url_principal");
    const ServerAddress main = hasPrincipal
        ? ServerAddress{trimmedText(m_object, "server_url_principal"), trimmedText(m_object, "server_port_principal")}
        : currentAddress();
    if (!main.url.isEmpty())
        list.append(main);

    if (const json *dns = JsonText::member(m_object, "dns_list"); dns && dns->is_array()) {
        for (const json &entry : *dns) {
            if (!entry.is_object())
                continue;
            // Entries may name their members either way; "url" and "port" are preferred, and a
            // null falls through to the longer name. Each is chosen separately, so one entry may
            // mix both forms.
            const ServerAddress address{
                (JsonText::hasValue(entry, "url") ? trimmedText(entry, "url") : trimmedText(entry, "server_url")),
                (JsonText::hasValue(entry, "port") ? trimmedText(entry, "port") : trimmedText(entry, "server_port")),
            };
            if (!address.url.isEmpty() && !listed(list, address))
                list.append(address);
        }
    }

    // Appended last, so the positions of the main and reserve addresses do not depend on which one
    // is in use, and currentIndex() finds the current server whenever it has a URL.
    const ServerAddress inUse = currentAddress();
    if (!inUse.url.isEmpty() && !listed(list, inUse))
        list.append(inUse);
    return list;
}

int ServerCredentials::currentIndex() const
{
    const QList<ServerAddress> list = addresses();
    const ServerAddress inUse = currentAddress();
    for (int i = 0; i < list.size(); ++i) {
        if (sameServer(list.at(i), inUse))
            return i;
    }
    // Reached when there is no "server_url"; the label is then "Principal", even for an empty
    // list.
    return 0;
}

QString ServerCredentials::currentLabel() const
{
    return labelOf(currentIndex());
}

QString ServerCredentials::labelOf(qsizetype index)
{
    return index == 0 ? u"Principal"_s : u"Reserva "_s + QString::number(index);
}

ServerCredentials ServerCredentials::withAddress(const ServerAddress &address) const
{
    json copy = m_object;
    const bool hadPrincipal = JsonText::hasValue(m_object, "server_url_principal");
    // Recorded on the first switch only: going from A to B and then to C keeps A as the main
    // address. The original values are copied as JSON, so a numeric port stays a number.
    if (!hadPrincipal) {
        // These point into m_object, not into copy, whose members may move in memory when new ones
        // are added.
        const json *url = JsonText::member(m_object, "server_url");
        const json *port = JsonText::member(m_object, "server_port");
        copy["server_url_principal"] = url ? *url : json(nullptr);
        copy["server_port_principal"] = port ? *port : json(nullptr);
    }
    copy["server_url"] = address.url.trimmed().toStdString();
    copy["server_port"] = address.port.trimmed().toStdString();
    return ServerCredentials(std::move(copy));
}

ServerCredentials ServerCredentials::withPassword(const QString &password) const
{
    json copy = m_object;
    copy["password"] = password.toStdString();
    return ServerCredentials(std::move(copy));
}

json ServerCredentials::objectWithoutPassword() const
{
    json copy = m_object;
    copy.erase("password");
    return copy;
}

// True even for a null or empty password, since only the key's presence is checked.
bool ServerCredentials::hasPasswordMember() const
{
    return m_object.contains("password");
}
