# Item models and pieces that several screens show: the title grid (browser, home, streaming pages),
# a title's facts (title pages, home), season chips and episode cards with their navigator (series page, player).
list(APPEND APP_SOURCES
  parts/BrowserStart.h parts/BrowserStart.cpp
  parts/TitleGridModel.h parts/TitleGridModel.cpp
  parts/DetailFactModel.h parts/DetailFactModel.cpp
  parts/EpisodeCardModel.h parts/EpisodeCardModel.cpp
  parts/SeasonChipModel.h parts/SeasonChipModel.cpp
  parts/EpisodeNavigator.h parts/EpisodeNavigator.cpp
)
list(APPEND APP_QML_FILES
  parts/SeasonChip.qml
  parts/EpisodeCard.qml
)
