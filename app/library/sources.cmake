list(APPEND APP_SOURCES
  library/FavouritesStore.h library/FavouritesStore.cpp
  library/ProgressStore.h library/ProgressStore.cpp
)
