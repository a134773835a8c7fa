list(APPEND APP_SOURCES
  live/GuideCache.h live/GuideCache.cpp
)
