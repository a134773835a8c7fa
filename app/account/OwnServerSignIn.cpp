/*
 * Turns a typed server address and login into credentials once the provider has confirmed them.
 * signIn splits the address, builds the credentials object, tests the login against the server and
 * then checks the account status. A failed step leaves as an exception before the save is started.
 */
#include "account/OwnServerSignIn.h"

#include "account/CredentialsStore.h"
#include "account/SignIn.h"
#include "storage/PreferencesStore.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace OwnServerSignIn {

ServerAddress parseServer(const QString &typed)
{
    QString url = typed.trimmed();
    while (url.endsWith(u'/'))
        url.chop(1);
    // "host:port" or "scheme://host:port[/path]": the port goes to its own member, the rest stays.
    static const QRegularExpression withPort(u"^((?:[a-zA-Z][a-zA-Z0-9+.-]*://)?[^/:]+):(\\d+)(/.*)?$"_s);
    const QRegularExpressionMatch match = withPort.match(url);
    // Trailing slashes are gone by now, so "host:8080/" yields "host" and "8080". With a path, as
    // in "host:80/live", the whole text stays in the url and the port is empty.
    if (match.hasMatch() && match.captured(3).isEmpty())
        return {match.captured(1), match.captured(2)};
    return {url, QString()};
}

QCoro::Task<ServerCredentials> signIn(QString server, QString username, QString password, SignIn::Options options)
{
    PreferencesStore &store = options.store ? *options.store : PreferencesStore::instance();
    const ServerAddress address = parseServer(server);
    json object = json::object();
    object["server_url"] = address.url.toStdString();
    object["server_port"] = address.port.toStdString();
    object["username"] = username.toStdString();
    object["password"] = password.toStdString();
    ServerCredentials credentials(object);
    if (credentials.baseUrl().isEmpty())
        throw SignInError(SignIn::invalidMessage);

    const SignIn::ProviderTest test =
        co_await SignIn::testProviderServer(credentials.baseUrl(), username, password, options.timeout);
    // Tested before accepted, so that a server which gave no answer is not reported with the
    // invalid message.
    if (!test.answered)
        throw SignInError(SignIn::unreachableMessage);
    if (!test.accepted)
        throw SignInError(SignIn::invalidMessage);
    SignIn::checkAccountStatus(test.userInfo);
    CredentialsStore::saveInBackground(credentials, store);
    co_return credentials;
}

} // namespace OwnServerSignIn
