/*
 * Reads three values from one preferences store; where no skip-intro value or PIN is stored, the
 * matching holder is left as it was instead of being reset.
 */
#include "core/StartupPreload.h"

#include "account/CredentialsStore.h"
#include "settings/ParentalLock.h"
#include "settings/SkipIntroSetting.h"
#include "storage/PreferencesStore.h"

std::optional<ServerCredentials> preloadStartupValues(PreferencesStore &store)
{
    if (const auto seconds = store.readInt(SkipIntroSetting::preferencesKey.toString()))
        SkipIntroSetting::instance().apply(*seconds);
    if (const auto pin = store.readText(ParentalLock::preferencesKey.toString()))
        ParentalLock::instance().loadPin(*pin);
    return CredentialsStore::readSaved(store);
}
