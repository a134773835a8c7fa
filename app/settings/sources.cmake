list(APPEND APP_SOURCES
  settings/SkipIntroSetting.h settings/SkipIntroSetting.cpp
  settings/AdultPinSetting.h settings/AdultPinSetting.cpp
)
