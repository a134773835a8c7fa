pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// The "Canais" section: categories with the search field, the channels of the chosen category (or
// the search results), and the preview with its guide. The rules live in LiveTvController.
Item {
    id: root
    objectName: "liveTvScreen"

    required property ShellContext context
    // True while this is the shell's visible section.
    property bool visibleSection: false
    readonly property alias controller: live

    LiveTvController {
        id: live
        scope: root.context.scope
        active: root.visibleSection
    }
    PinAnswering {
        prompt: live.pinPrompt
        context: root
    }

    // "/" and Ctrl+F (the main screen sends them here).
    function focusSearch() { search.focusInput() }

    // Shown by a click, the channel list takes the keys (Up/Down zap); a keyboard user stays on the tab.
    onVisibleSectionChanged: {
        const holder = Window.activeFocusItem
        if (visibleSection && !(holder && holder.keyboardFocused === true))
            channelList.forceActiveFocus()
    }

    Connections {
        target: live.preview
        function onFullScreenRequested(request) {
            const stack = Navigation.rootStackOf(root)
            if (!stack)
                return
            root.context.switchFullScreen(true)
            const page = stack.push(Qt.resolvedUrl("qrc:/Pelmox/player/PlayerScreen.qml"),
                                    { request: request, context: root.context }, T.StackView.Immediate)
            if (page) {
                page.visibleChanged.connect(function () {
                    if (!page.visible)
                        preview.reclaimSurface()
                })
            }
        }
    }

    LoadStateView {
        objectName: "liveLoadState"
        anchors.fill: parent
        visible: !live.loaded
        loading: live.loadError.length === 0
        message: live.loadError.length > 0 ? live.loadError : "Preparando os canais…"
        canRetry: live.loadError.length > 0
        onRetryRequested: live.retry()
    }
    // The spinner of LoadStateView stands alone; the loading text goes under it.
    UiText {
        visible: !live.loaded && live.loadError.length === 0
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.verticalCenter; topMargin: UiScale.px(30) }
        text: "Preparando os canais…"
        size: Typography.size14
        color: AppPalette.textMuted
    }

    Item {
        id: columns
        visible: live.loaded
        anchors { fill: parent; leftMargin: UiScale.px(8); rightMargin: UiScale.px(8); topMargin: UiScale.px(8); bottomMargin: UiScale.px(8) }
        readonly property real gap: UiScale.px(6)
        readonly property real usable: root.width - UiScale.px(16) // W = width − 22.72

        // Categories.
        Item {
            id: categoryColumn
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: columns.usable * 0.27

            SearchField {
                id: search
                objectName: "liveSearchField"
                anchors { left: parent.left; right: parent.right; top: parent.top }
                hint: "Buscar canal..."
                onQueryEdited: (query) => live.searchText = query
                Connections {
                    target: live
                    function onSearchTextChanged() {
                        if (search.text !== live.searchText)
                            search.text = live.searchText
                    }
                }
            }

            ListView {
                id: categoryList
                objectName: "liveCategoryList"
                keyNavigationEnabled: false // the arrows move the focus between rows, not the view
                anchors { left: parent.left; right: parent.right; top: search.bottom; topMargin: search.spacingBelow; bottom: parent.bottom }
                clip: true
                model: live.categories
                spacing: UiScale.px(6)
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                T.ScrollBar.vertical: ThemedScrollBar {}
                delegate: CategoryRow {
                    required property string categoryId
                    required name
                    required icon
                    required selected
                    objectName: "liveCategory_" + categoryId
                    width: ListView.view.width
                    onTapped: {
                        channelList.forceActiveFocus()
                        live.chooseCategory(categoryId)
                    }
                }
            }
        }

        // Channels.
        Item {
            id: channelColumn
            anchors { left: categoryColumn.right; leftMargin: columns.gap; top: parent.top; bottom: parent.bottom }
            width: columns.usable * 0.33

            ListView {
                id: channelList
                objectName: "liveChannelList"
                anchors.fill: parent
                clip: true
                model: live.channels
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                cacheBuffer: UiScale.px(45) * 6
                focus: true
                // One Tab stop for the whole list: its rows move with Up and Down.
                activeFocusOnTab: true
                keyNavigationEnabled: false
                currentIndex: live.currentRow
                onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)

                // Up/Down (and Page Up/Page Down) zap once the keys settle, Enter opens the player, and
                // typing goes to the search field.
                Keys.onPressed: (event) => {
                    const page = Math.max(1, Math.floor(height / UiScale.px(45)))
                    if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                        live.stepChannel(event.key === Qt.Key_Up ? -1 : 1)
                    } else if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                        live.stepChannel(event.key === Qt.Key_PageUp ? -page : page)
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        live.openCurrentChannel()
                    } else if ((event.key === Qt.Key_Left || event.key === Qt.Key_Right) && event.modifiers === Qt.NoModifier) {
                        // Left from the chosen row (the category beside it), Right from the whole column (the preview).
                        if (!FocusNavigator.move(channelList, event.key, event.key === Qt.Key_Left ? channelList.currentItem : null))
                            return
                    } else if (event.text.length === 1 && event.text.trim().length === 1
                               && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))) {
                        live.searchText = live.searchText + event.text
                        search.inputItem.forceActiveFocus()
                        search.inputItem.cursorPosition = search.text.length
                    } else {
                        return
                    }
                    event.accepted = true
                }
                T.ScrollBar.vertical: ThemedScrollBar {}
                delegate: Item {
                    id: channelSlot
                    required property int index
                    required property string name
                    required property string logo
                    required property bool favourite
                    required property bool selected
                    width: ListView.view.width
                    height: UiScale.px(45)

                    ChannelRow {
                        objectName: "liveChannel_" + channelSlot.index
                        tabStops: false
                        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: parent.bottom; bottomMargin: spacingBelow }
                        name: channelSlot.name
                        logoUrl: channelSlot.logo
                        favourite: channelSlot.favourite
                        // The keyboard's row (or the last channel after a restart) shows as chosen.
                        selected: channelSlot.selected || channelSlot.index === live.currentRow
                        onTapped: {
                            channelList.forceActiveFocus()
                            live.clickChannel(channelSlot.index)
                        }
                        // The row takes a quick second click as a double click: full screen from any row.
                        onDoubleTapped: {
                            channelList.forceActiveFocus()
                            live.doubleClickChannel(channelSlot.index)
                        }
                        onFavouriteToggled: live.toggleFavourite(channelSlot.index)
                    }
                }

                // A new list starts at the top and fades in.
                property string key: live.listKey
                onKeyChanged: {
                    positionViewAtBeginning()
                    fadeIn.restart()
                }
                NumberAnimation { id: fadeIn; target: channelList; property: "opacity"; from: 0; to: 1; duration: 160 }
            }

            UiText {
                objectName: "liveEmptyText"
                visible: channelList.count === 0
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                text: live.emptyText
                size: Typography.size14
                color: AppPalette.textMuted
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }

        ChannelPreview {
            id: preview
            objectName: "liveChannelPreview"
            anchors { left: channelColumn.right; leftMargin: columns.gap; right: parent.right; top: parent.top; bottom: parent.bottom }
            preview: live.preview
            scope: live.scope
        }
    }
}
