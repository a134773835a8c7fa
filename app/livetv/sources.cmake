list(APPEND APP_SOURCES
  livetv/LiveTvModels.h livetv/LiveTvModels.cpp
  livetv/ChannelPreviewController.h livetv/ChannelPreviewController.cpp
  livetv/LiveTvController.h livetv/LiveTvController.cpp
  livetv/LivePreviewRegistry.h livetv/LivePreviewRegistry.cpp
)
list(APPEND APP_QML_FILES
  livetv/LiveTvScreen.qml
  livetv/ChannelPreview.qml
)
