#pragma once

#include "base/ServerCredentials.h"

#include <QCoroTask>

#include <optional>

class PreferencesStore;

/// The three values the first screen needs: skip-intro seconds and the adult PIN are applied to their
/// process-wide holders; the saved account is returned (nullopt: show the login screen).
QCoro::Task<std::optional<ServerCredentials>> preloadStartupValues(PreferencesStore &store);
