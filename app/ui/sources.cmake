list(APPEND APP_SOURCES
  ui/MemoryImageCache.h ui/MemoryImageCache.cpp
)
