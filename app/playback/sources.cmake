list(APPEND APP_SOURCES
  playback/MpvLibrary.h playback/MpvLibrary.cpp
  playback/MpvNode.h playback/MpvNode.cpp
  playback/PlayerTrack.h playback/PlayerTrack.cpp
  playback/AbstractMediaPlayer.h playback/AbstractMediaPlayer.cpp
  playback/MediaPlayer.h playback/MediaPlayer.cpp
  playback/MpvVideoItem.h playback/MpvVideoItem.cpp
  playback/ScreenSaverInhibitor.h playback/ScreenSaverInhibitor.cpp
  playback/StreamAddress.h playback/StreamAddress.cpp
  playback/RedirectCache.h playback/RedirectCache.cpp
  playback/PlaybackRecovery.h playback/PlaybackRecovery.cpp
  playback/LiveReconnector.h playback/LiveReconnector.cpp
  playback/PlayerText.h playback/PlayerText.cpp
  playback/PlayerRequest.h playback/PlayerRequest.cpp
  playback/ChannelSwitcher.h
  playback/EpisodeCardModel.h playback/EpisodeCardModel.cpp
  playback/SeasonChipModel.h playback/SeasonChipModel.cpp
  playback/PlayerMenuModel.h playback/PlayerMenuModel.cpp
  playback/QualityOptionModel.h playback/QualityOptionModel.cpp
  playback/PlayerScreenController.h playback/PlayerScreenController.cpp
  playback/PlayerScreenRegistry.h playback/PlayerScreenRegistry.cpp
)
list(APPEND APP_SOURCES
  playback/GuideStripController.h playback/GuideStripController.cpp
)
list(APPEND APP_QML_FILES
  playback/VideoSurface.qml
  playback/PlayerScreen.qml
  playback/PlayerTimeLine.qml
  playback/PlayerMenuPanel.qml
  playback/SkipIntroButton.qml
  playback/SeasonChip.qml
  playback/EpisodeCard.qml
  playback/EpisodePanel.qml
  playback/GuideStrip.qml
)
