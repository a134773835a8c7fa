#pragma once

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
/// later write of another key cannot store this one behind the caller's back.
QCoro::Task<bool> save(const ServerCredentials &credentials, PreferencesStore &store);

/// The saved account, or nullopt when none is saved, the saved text is not a JSON object, or the
/// password is in neither the object nor the secret store. The stored text is never changed here.
QCoro::Task<std::optional<ServerCredentials>> restore(PreferencesStore &store);

/// Removes the saved account and its secret.
QCoro::Task<void> remove(const ServerCredentials &credentials, PreferencesStore &store);

/// Saves the copy that uses `address` and returns it; nullopt when it could not be saved (the
/// account saved before stays).
QCoro::Task<std::optional<ServerCredentials>> saveWithAddress(const ServerCredentials &credentials,
                                                              const ServerAddress &address, PreferencesStore &store);

} // namespace CredentialsStore
