list(APPEND APP_SOURCES
  storage/AppDataDir.h storage/AppDataDir.cpp
  storage/PreferencesStore.h storage/PreferencesStore.cpp
)
