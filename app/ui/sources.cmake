list(APPEND APP_SOURCES
  ui/CatalogKindQml.h
  ui/MemoryImageCache.h ui/MemoryImageCache.cpp
  ui/UiScale.h ui/UiScale.cpp
  ui/SvgPictureCache.h ui/SvgPictureCache.cpp
  ui/UiImageProviders.h ui/UiImageProviders.cpp
  ui/AssetPreload.h ui/AssetPreload.cpp
  ui/CoverNaming.h ui/CoverNaming.cpp
  ui/CoverCacheTrim.h ui/CoverCacheTrim.cpp
  ui/CoverPipeline.h ui/CoverPipeline.cpp
  ui/CoverPicture.h ui/CoverPicture.cpp
  ui/TileSurface.h ui/TileSurface.cpp
  ui/PageStackInput.h ui/PageStackInput.cpp
  ui/FocusNavigator.h ui/FocusNavigator.cpp
  ui/PaintedShapes.h ui/PaintedShapes.cpp
  ui/EmojiText.h ui/EmojiText.cpp
)
list(APPEND APP_QML_SINGLETONS
  ui/AppPalette.qml
  ui/Typography.qml
  ui/Dialogs.qml
  ui/Navigation.qml
)
list(APPEND APP_QML_FILES
  ui/DesignCanvas.qml
  ui/ShellContext.qml
  ui/UiText.qml
  ui/AppIcon.qml
  ui/AssetImage.qml
  ui/AppToolTip.qml
  ui/CoverImage.qml
  ui/FocusTile.qml
  ui/FocusRing.qml
  ui/ChannelRow.qml
  ui/CategoryRow.qml
  ui/SettingsRow.qml
  ui/SectionMenuItem.qml
  ui/TextTile.qml
  ui/ChoiceChip.qml
  ui/ActionButton.qml
  ui/DetailActionButton.qml
  ui/NavTab.qml
  ui/OverlayButton.qml
  ui/IconTileButton.qml
  ui/BackButtonBar.qml
  ui/DialogButton.qml
  ui/PosterCard.qml
  ui/EmojiText.qml
  ui/LoadStateView.qml
  ui/Spinner.qml
  ui/HoverCircleButton.qml
  ui/HorizontalRail.qml
  ui/ScrollOrFitColumn.qml
  ui/SearchField.qml
  ui/SegmentedPill.qml
  ui/EscapeCloses.qml
  ui/ModalDialog.qml
  ui/ConfirmDialog.qml
  ui/SectionCard.qml
  ui/KeyValueRow.qml
  ui/LabelValueRow.qml
  ui/Badge.qml
  ui/SectionRail.qml
  ui/HeroBackdrop.qml
  ui/DetailPoster.qml
  ui/DetailTitle.qml
  ui/DetailSynopsis.qml
  ui/InfoChip.qml
  ui/ThemedTextField.qml
  ui/ThemedScrollBar.qml
)
