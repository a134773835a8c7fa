list(APPEND APP_SOURCES
  playback/MpvLibrary.h playback/MpvLibrary.cpp
)
