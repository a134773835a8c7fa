#include "account/CredentialsStore.h"

#include "account/SecretStore.h"
#include "base/JsonText.h"
#include "base/Logging.h"
#include "storage/PreferencesStore.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace CredentialsStore {
namespace {

// Counts saves and removals, so that a save whose secret-store write answers late cannot bring back
// an account that was signed out or replaced meanwhile.
quint64 changeCount = 0;
int backgroundSaves = 0;

} // namespace

QCoro::Task<bool> save(const ServerCredentials &credentials, PreferencesStore &store)
{
    const ServerCredentials copy = credentials; // the caller's object may go away while we wait
    const quint64 change = ++changeCount;
    const auto secret = co_await SecretStore::writePassword(copy.username(), copy.password());
    if (change != changeCount) {
        qCInfo(lcLogin).noquote() << u"an older save of the account was left unwritten"_s;
        co_return false;
    }
    const auto &object = secret.status == SecretStore::Status::Ok ? copy.objectWithoutPassword() : copy.object();
    const QString key = preferencesKey.toString();
    if (store.writeText(key, QString::fromUtf8(JsonText::compact(object))))
        co_return true;
    qCWarning(lcLogin).noquote() << u"the account could not be saved"_s;
    // The store keeps a failed value in memory and would write it with the next change of any key.
    store.discardChange(key);
    co_return false;
}

void saveInBackground(const ServerCredentials &credentials, PreferencesStore &store)
{
    ++backgroundSaves;
    [](ServerCredentials credentials, PreferencesStore &store) -> QCoro::Task<void> {
        co_await save(credentials, store);
        --backgroundSaves;
    }(credentials, store);
}

int savesInProgress()
{
    return backgroundSaves;
}

std::optional<ServerCredentials> readSaved(const PreferencesStore &store)
{
    const std::optional<QString> text = store.readText(preferencesKey.toString());
    if (!text)
        return std::nullopt;
    const auto object = JsonText::parse(text->toUtf8());
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return ServerCredentials(object);
}

QCoro::Task<std::optional<ServerCredentials>> completeFromSecretStore(ServerCredentials saved, SecretStore::Wait wait)
{
    const auto secret = co_await SecretStore::readPassword(saved.username(), wait);
    if (secret.status != SecretStore::Status::Ok)
        co_return std::nullopt;
    co_return saved.withPassword(secret.value);
}

QCoro::Task<std::optional<ServerCredentials>> restore(PreferencesStore &store)
{
    std::optional<ServerCredentials> saved = readSaved(store);
    if (!saved || saved->hasPasswordMember())
        co_return saved;
    co_return co_await completeFromSecretStore(std::move(*saved));
}

QCoro::Task<bool> remove(const ServerCredentials &credentials, PreferencesStore &store)
{
    ++changeCount;
    const QString username = credentials.username();
    // A removal that could not be written stays pending in the store, which writes it with its next
    // write or when the program ends; until then the account must not be taken as removed.
    bool removed = store.removeKey(preferencesKey.toString());
    if (!removed)
        qCWarning(lcLogin).noquote() << u"the saved account could not be removed from the preferences yet"_s;
    const auto secret = co_await SecretStore::deletePassword(username);
    if (secret.status == SecretStore::Status::Unavailable) {
        qCWarning(lcLogin).noquote() << u"the password could not be removed from the secret store"_s;
        removed = false;
    }
    co_return removed;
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
