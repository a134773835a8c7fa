list(APPEND APP_SOURCES
  livetv/LiveTvModels.h livetv/LiveTvModels.cpp
  livetv/ChannelPreviewController.h livetv/ChannelPreviewController.cpp
  livetv/ChannelListNavigator.h livetv/ChannelListNavigator.cpp
  livetv/ChannelPrefetch.h livetv/ChannelPrefetch.cpp
  livetv/LastChannelMemory.h livetv/LastChannelMemory.cpp
  livetv/LiveTvController.h livetv/LiveTvController.cpp
  livetv/LivePreviewRegistry.h livetv/LivePreviewRegistry.cpp
)
list(APPEND APP_QML_FILES
  livetv/LiveTvScreen.qml
  livetv/ChannelPreview.qml
)
