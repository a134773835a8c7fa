#pragma once

#include "base/ServerCredentials.h"

#include <optional>

class PreferencesStore;

/// The three values the first screen needs: skip-intro seconds and the adult PIN are applied to their
/// process-wide holders; the saved account is returned as the preferences hold it (nullopt: show the
/// login screen). Its password may still be in the secret store, which is asked after the window shows.
std::optional<ServerCredentials> preloadStartupValues(PreferencesStore &store);
