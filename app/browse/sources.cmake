list(APPEND APP_SOURCES
  browse/TitleGridModel.h browse/TitleGridModel.cpp
  browse/CategoryListModel.h browse/CategoryListModel.cpp
  browse/CatalogBrowserController.h browse/CatalogBrowserController.cpp
)
list(APPEND APP_QML_FILES
)
list(APPEND APP_SOURCES
  browse/DetailFactModel.h browse/DetailFactModel.cpp
  browse/MovieDetailController.h browse/MovieDetailController.cpp
  browse/SeriesDetailController.h browse/SeriesDetailController.cpp
  browse/TitleOpener.h browse/TitleOpener.cpp
)
