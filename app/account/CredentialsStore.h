#pragma once

#include "account/SecretStore.h"
#include "base/ServerCredentials.h"

#include <QCoroTask>

#include <optional>

class PreferencesStore;

/// Saving, restoring and removing the signed-in account: the password goes to the desktop's secret
/// store, the rest of the object to the preferences under "xtream_credentials". Without a usable
/// secret store the object is saved with its password (the preferences file is owner-only).
namespace CredentialsStore {

inline constexpr QStringView preferencesKey = u"xtream_credentials";

/// True when written. On false the preferences keep (in memory too) the account saved before, so a
/// later write of another key cannot store this one behind the caller's back. A save or removal
/// started while this one waited on the secret store wins: this one then writes nothing and is false.
QCoro::Task<bool> save(const ServerCredentials &credentials, PreferencesStore &store);

/// Starts `save` and returns at once: a keyring that shows a prompt or does not answer must not hold
/// up a sign-in, whose credentials are already in memory for the session.
/// `store` must outlive the save (the process's store does).
void saveInBackground(const ServerCredentials &credentials, PreferencesStore &store);
/// Background saves not finished yet.
int savesInProgress();

/// The saved account as the preferences hold it, or nullopt when none is saved or the saved text is
/// not a JSON object. Its password may still be in the secret store (`hasPasswordMember` false).
std::optional<ServerCredentials> readSaved(const PreferencesStore &store);

/// `saved` with its password from the secret store, or nullopt when the store has none for it.
QCoro::Task<std::optional<ServerCredentials>> completeFromSecretStore(ServerCredentials saved,
                                                                      SecretStore::Wait wait = SecretStore::Wait::Limited);

/// The saved account, or nullopt when none is saved, the saved text is not a JSON object, or the
/// password is in neither the object nor the secret store. The stored text is never changed here.
QCoro::Task<std::optional<ServerCredentials>> restore(PreferencesStore &store);

/// Removes the saved account and its secret. False (with a console line) when either could not be
/// removed: a secret store that did not answer keeps the password; a preferences write that failed
/// is retried by the store with its next write.
QCoro::Task<bool> remove(const ServerCredentials &credentials, PreferencesStore &store);

/// Saves the copy that uses `address` and returns it; nullopt when it could not be saved (the
/// account saved before stays).
QCoro::Task<std::optional<ServerCredentials>> saveWithAddress(const ServerCredentials &credentials,
                                                              const ServerAddress &address, PreferencesStore &store);

} // namespace CredentialsStore
