list(APPEND APP_SOURCES
  storage/AppDataDir.h storage/AppDataDir.cpp
  storage/PreferencesStore.h storage/PreferencesStore.cpp
)
list(APPEND APP_SOURCES
  storage/AccountFiles.h storage/AccountFiles.cpp
  storage/DetailsFile.h storage/DetailsFile.cpp
)
