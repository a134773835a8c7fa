list(APPEND APP_SOURCES
  settings/SkipIntroSetting.h settings/SkipIntroSetting.cpp
  settings/ParentalLock.h settings/ParentalLock.cpp
)
