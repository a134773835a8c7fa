list(APPEND APP_SOURCES
  desktop/MprisPlayer.h desktop/MprisPlayer.cpp
  desktop/MprisService.h desktop/MprisService.cpp
)
