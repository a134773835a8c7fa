list(APPEND APP_SOURCES
  playback/MpvLibrary.h playback/MpvLibrary.cpp
  playback/MpvNode.h playback/MpvNode.cpp
  playback/PlayerTrack.h playback/PlayerTrack.cpp
  playback/MediaPlayer.h playback/MediaPlayer.cpp
  playback/MpvVideoItem.h playback/MpvVideoItem.cpp
  playback/ScreenSaverInhibitor.h playback/ScreenSaverInhibitor.cpp
  playback/StreamAddress.h playback/StreamAddress.cpp
  playback/RedirectCache.h playback/RedirectCache.cpp
  playback/PlaybackRecovery.h playback/PlaybackRecovery.cpp
  playback/PlayerText.h playback/PlayerText.cpp
  playback/PlayerRequest.h playback/PlayerRequest.cpp
  playback/PlayerScreenModel.h playback/PlayerScreenModel.cpp
)
