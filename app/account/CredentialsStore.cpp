#include "account/CredentialsStore.h"

#include "account/SecretStore.h"
#include "base/JsonText.h"
#include "base/Logging.h"
#include "storage/PreferencesStore.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace CredentialsStore {

QCoro::Task<bool> save(const ServerCredentials &credentials, PreferencesStore &store)
{
    const ServerCredentials copy = credentials; // the caller's object may go away while we wait
    const auto secret = co_await SecretStore::writePassword(copy.username(), copy.password());
    const auto &object = secret.status == SecretStore::Status::Ok ? copy.objectWithoutPassword() : copy.object();
    const QString key = preferencesKey.toString();
    const std::optional<QString> previous = store.readText(key);
    if (store.writeText(key, QString::fromUtf8(JsonText::compact(object))))
        co_return true;
    qCWarning(lcLogin).noquote() << u"the account could not be saved"_s;
    // The store keeps a failed value in memory and would write it with the next change of any key.
    if (previous)
        store.writeText(key, *previous);
    else
        store.removeKey(key);
    co_return false;
}

QCoro::Task<std::optional<ServerCredentials>> restore(PreferencesStore &store)
{
    const std::optional<QString> text = store.readText(preferencesKey.toString());
    if (!text)
        co_return std::nullopt;
    const auto object = JsonText::parse(text->toUtf8());
    if (object.is_discarded() || !object.is_object())
        co_return std::nullopt;
    ServerCredentials credentials(object);
    if (credentials.hasPasswordMember())
        co_return credentials;
    const auto secret = co_await SecretStore::readPassword(credentials.username());
    if (secret.status != SecretStore::Status::Ok)
        co_return std::nullopt;
    co_return credentials.withPassword(secret.value);
}

QCoro::Task<void> remove(const ServerCredentials &credentials, PreferencesStore &store)
{
    const QString username = credentials.username();
    store.removeKey(preferencesKey.toString());
    co_await SecretStore::deletePassword(username);
}

QCoro::Task<std::optional<ServerCredentials>> saveWithAddress(const ServerCredentials &credentials,
                                                              const ServerAddress &address, PreferencesStore &store)
{
    ServerCredentials changed = credentials.withAddress(address);
    if (!co_await save(changed, store))
        co_return std::nullopt;
    co_return changed;
}

} // namespace CredentialsStore
