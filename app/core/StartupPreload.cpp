#include "core/StartupPreload.h"

#include "account/CredentialsStore.h"
#include "settings/AdultPinSetting.h"
#include "settings/SkipIntroSetting.h"
#include "storage/PreferencesStore.h"

QCoro::Task<std::optional<ServerCredentials>> preloadStartupValues(PreferencesStore &store)
{
    if (const auto seconds = store.readInt(SkipIntroSetting::preferencesKey.toString()))
        SkipIntroSetting::instance().apply(*seconds);
    if (const auto pin = store.readText(AdultPinSetting::preferencesKey.toString()))
        AdultPinSetting::applyStored(*pin);
    co_return co_await CredentialsStore::restore(store);
}
