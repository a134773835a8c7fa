# The playback engine: libmpv behind AbstractMediaPlayer, its picture in the scene graph, stream
# addresses and recovery. Screens (the player, the live preview, home) sit above it.
list(APPEND APP_SOURCES
  playback/MpvLibrary.h playback/MpvLibrary.cpp
  playback/MpvNode.h playback/MpvNode.cpp
  playback/PlayerTrack.h playback/PlayerTrack.cpp
  playback/AbstractMediaPlayer.h playback/AbstractMediaPlayer.cpp
  playback/MediaPlayer.h playback/MediaPlayer.cpp
  playback/MpvOptions.h
  playback/VideoFit.h
  playback/MpvPlayerEvents.h playback/MpvPlayerEvents.cpp
  playback/FfmpegLogSink.h playback/FfmpegLogSink.cpp
  playback/MpvVideoItem.h playback/MpvVideoItem.cpp
  playback/ScreenSaverInhibitor.h playback/ScreenSaverInhibitor.cpp
  playback/StreamAddress.h playback/StreamAddress.cpp
  playback/RedirectCache.h playback/RedirectCache.cpp
  playback/PlaybackRecovery.h playback/PlaybackRecovery.cpp
  playback/LiveReconnector.h playback/LiveReconnector.cpp
  playback/PlayerRequest.h playback/PlayerRequest.cpp
  playback/ChannelSwitcher.h
  playback/QualityOptionModel.h playback/QualityOptionModel.cpp
)
list(APPEND APP_QML_FILES
  playback/VideoSurface.qml
)
