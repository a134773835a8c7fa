list(APPEND APP_SOURCES
  core/AppEntry.h core/AppEntry.cpp
  core/StartupPreload.h core/StartupPreload.cpp
  core/WindowShaper.h core/WindowShaper.cpp
  core/WindowChrome.h core/WindowChrome.cpp
  core/AppRoot.h core/AppRoot.cpp
  core/ShellController.h core/ShellController.cpp
  core/CatalogPreparation.h core/CatalogPreparation.cpp
)
list(APPEND APP_QML_FILES
  core/Main.qml
  core/WindowFrame.qml
  core/SignedInRoot.qml
  core/PreparationScreen.qml
  core/MainScreen.qml
  core/TopRightPanelHost.qml
)
