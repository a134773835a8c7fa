list(APPEND APP_SOURCES
  settings/SkipIntroSetting.h settings/SkipIntroSetting.cpp
  settings/PinPrompt.h settings/PinPrompt.cpp
  settings/ParentalLock.h settings/ParentalLock.cpp
  settings/SpeedTest.h settings/SpeedTest.cpp
  settings/SettingsModels.h settings/SettingsModels.cpp
  settings/SettingsController.h settings/SettingsController.cpp
)
list(APPEND APP_QML_FILES
  settings/PinAnswering.qml
  settings/PinDialog.qml
  settings/PinField.qml
  settings/SettingsPage.qml
)
