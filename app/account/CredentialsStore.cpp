#include "account/CredentialsStore.h"

#include "account/SecretStore.h"
#include "base/JsonText.h"
#include "storage/PreferencesStore.h"

using namespace Qt::StringLiterals;

namespace CredentialsStore {

QCoro::Task<void> save(const ServerCredentials &credentials, PreferencesStore &store)
{
    const ServerCredentials copy = credentials; // the caller's object may go away while we wait
    const auto secret = co_await SecretStore::writePassword(copy.username(), copy.password());
    const auto &object = secret.status == SecretStore::Status::Ok ? copy.objectWithoutPassword() : copy.object();
    store.writeText(preferencesKey.toString(), QString::fromUtf8(JsonText::compact(object)));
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

QCoro::Task<ServerCredentials> saveWithAddress(const ServerCredentials &credentials, const ServerAddress &address,
                                               PreferencesStore &store)
{
    ServerCredentials changed = credentials.withAddress(address);
    co_await save(changed, store);
    co_return changed;
}

} // namespace CredentialsStore
