# The full-screen player page.
list(APPEND APP_SOURCES
  player/PlayerText.h player/PlayerText.cpp
  player/PlayerMenuModel.h player/PlayerMenuModel.cpp
  player/PlayerOverlay.h player/PlayerOverlay.cpp
  player/PlayerLiveChannel.h player/PlayerLiveChannel.cpp
  player/PlayerMenus.h player/PlayerMenus.cpp
  player/PlayerSeekBar.h player/PlayerSeekBar.cpp
  player/PlayerScreenController.h player/PlayerScreenController.cpp
  player/PlayerScreenRegistry.h player/PlayerScreenRegistry.cpp
)
list(APPEND APP_QML_FILES
  player/PlayerScreen.qml
  player/PlayerTimeLine.qml
  player/PlayerMenuPanel.qml
  player/SkipIntroButton.qml
  player/EpisodePanel.qml
)
