pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// The movies or series section: search field and categories on the left, the poster grid of the chosen
// category or of the search results on the right. Its rules live in CatalogBrowserController.
Item {
    id: root

    // CatalogKind: 1 movies, 2 series.
    required property int kind
    required property ShellContext context
    property bool visibleSection: false
    readonly property alias controller: browser

    CatalogBrowserController {
        id: browser
        scope: root.context.scope
        kind: root.kind
        onQueryChanged: if (search.text !== query) search.text = query
        onGridScrollResetRequested: grid.positionViewAtBeginning()
    }
    PinAnswering {
        prompt: browser.pinPrompt
        context: root
    }

    // "/" and Ctrl+F (the main screen sends them here).
    function focusSearch() { search.focusInput() }

    onVisibleSectionChanged: if (visibleSection) browser.start()
    Component.onCompleted: if (visibleSection) browser.start()

    LoadStateView {
        objectName: "browserLoadState"
        anchors.fill: parent
        visible: !browser.loaded
        loading: browser.error.length === 0
        message: browser.error
        canRetry: browser.error.length > 0
        onRetryRequested: browser.load(true)
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: UiScale.px(8)
        visible: browser.loaded

        Item {
            id: side
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 0.27 * body.width

            SearchField {
                id: search
                objectName: "browserSearch"
                anchors { left: parent.left; right: parent.right; top: parent.top }
                hint: browser.searchHint
                onQueryEdited: (query) => browser.query = query
            }

            ListView {
                id: categoryList
                objectName: "browserCategories"
                keyNavigationEnabled: false // the arrows move the focus between rows, not the view
                anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: parent.bottom }
                anchors.topMargin: search.spacingBelow
                clip: true
                model: browser.categories
                spacing: UiScale.px(6)
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: ThemedScrollBar { }

                delegate: CategoryRow {
                    required property string categoryId
                    required name
                    required icon
                    required selected
                    objectName: "category:" + categoryId
                    width: ListView.view.width
                    onTapped: browser.clickCategory(categoryId)
                }
            }
        }

        Item {
            id: gridArea
            anchors { left: side.right; leftMargin: UiScale.px(6); right: parent.right; top: parent.top; bottom: parent.bottom }

            readonly property real gap: UiScale.px(6)
            readonly property real cellWidth: Math.max(1, (width - 5 * gap) / 6)
            readonly property real cellHeight: cellWidth * 1.5 + UiScale.px(36) + UiScale.unscaled(4) // the poster and its caption

            GridView {
                id: grid
                objectName: "browserGrid"
                keyNavigationEnabled: false
                anchors.fill: parent
                anchors.rightMargin: -gridArea.gap // the last column's gap falls outside
                visible: count > 0
                clip: true
                model: browser.grid
                cellWidth: width / 6 - 0.01 // rounding must not push the sixth column out
                cellHeight: gridArea.cellHeight + gridArea.gap
                bottomMargin: UiScale.px(10) - gridArea.gap // below the last row
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                cacheBuffer: 0
                T.ScrollBar.vertical: ThemedScrollBar { }

                delegate: Item {
                    id: cell
                    required property int index
                    required property string title
                    required property string cover
                    required property bool favourite
                    required property real progress
                    width: grid.cellWidth
                    height: grid.cellHeight

                    PosterCard {
                        id: poster
                        objectName: "poster:" + cell.index
                        width: gridArea.cellWidth
                        height: gridArea.cellHeight
                        title: cell.title
                        coverUrl: cell.cover
                        progress: cell.progress
                        badge: cell.favourite ? poster.heartBadge : null
                        onTapped: root.open(cell.index)
                    }
                }
            }

            UiText {
                objectName: "browserEmpty"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                visible: grid.count === 0
                text: browser.emptyText
                color: AppPalette.textMuted
                size: Typography.size14
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    function open(row) {
        TitleOpening.openTitle(root, browser.grid.item(row), false, function () { browser.refreshProgress() })
    }
}
