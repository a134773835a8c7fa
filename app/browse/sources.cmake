list(APPEND APP_SOURCES
  browse/CategoryListModel.h browse/CategoryListModel.cpp
  browse/CatalogBrowserController.h browse/CatalogBrowserController.cpp
  browse/MovieDetailController.h browse/MovieDetailController.cpp
  browse/SeriesDetailController.h browse/SeriesDetailController.cpp
  browse/TitleOpener.h browse/TitleOpener.cpp
)
list(APPEND APP_QML_FILES
  browse/CatalogBrowserScreen.qml
  browse/LoadingVeil.qml
  browse/PageFade.qml
  browse/TitleOpenJob.qml
  browse/MovieDetailPage.qml
  browse/SeriesDetailPage.qml
)
list(APPEND APP_QML_SINGLETONS
  browse/TitleOpening.qml
)
