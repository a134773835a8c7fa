list(APPEND APP_SOURCES
  library/LeadingElements.h library/LeadingElements.cpp
  library/FavouritesStore.h library/FavouritesStore.cpp
  library/ProgressStore.h library/ProgressStore.cpp
)
