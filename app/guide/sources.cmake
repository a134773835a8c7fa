# The programme guide: the per-account guide cache and the two views of it, the panel under the live
# preview and the strip of the full-screen live player.
list(APPEND APP_SOURCES
  guide/GuideCache.h guide/GuideCache.cpp
  guide/GuidePanelController.h guide/GuidePanelController.cpp
  guide/GuideStripController.h guide/GuideStripController.cpp
)
list(APPEND APP_QML_FILES
  guide/GuidePanel.qml
  guide/GuideStrip.qml
)
