pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// A streaming service's page: the titles of the user's catalogs it carries, by genre or by search,
// movies or series. Its rules live in ProviderPageController.
EscapeCloses {
    id: root
    objectName: "providerPage"

    required property string providerKey
    required property HomeController home
    // Handed on to the titles it opens.
    required property ShellContext context
    readonly property alias controller: provider

    ProviderPageController {
        id: provider
        home: root.home
        providerKey: root.providerKey
        onQueryChanged: if (search.text !== query) search.text = query
        onGridScrollResetRequested: grid.positionViewAtBeginning()
    }

    // "/" and Ctrl+F (the main screen sends them here).
    function focusSearch() { search.focusInput() }

    Rectangle {
        anchors.fill: parent
        gradient: AppPalette.pageGradient
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: UiScale.px(8)

        Column {
            id: side
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 0.27 * body.width
            spacing: UiScale.px(8)

            Row {
                width: side.width
                spacing: UiScale.px(8)
                FocusTile {
                    objectName: "providerBack"
                    width: UiScale.px(57.78)
                    height: UiScale.px(57.78)
                    radius: UiScale.px(10)
                    borderWidth: UiScale.unscaled(3)
                    idleFill: AppPalette.black(0.45)
                    activeFill: AppPalette.white(0.12)
                    Accessible.name: "Voltar"
                    onTapped: Navigation.closePage(root)
                    Item {
                        AppIcon {
                            anchors.centerIn: parent
                            key: "arrow-left"
                            size: UiScale.px(22)
                            colour: "white"
                        }
                    }
                }
                Rectangle {
                    objectName: "providerTile"
                    width: side.width - UiScale.px(57.78) - parent.spacing
                    height: UiScale.px(62)
                    radius: UiScale.px(10)
                    color: provider.colour
                    AssetImage {
                        anchors.centerIn: parent
                        width: parent.width * 0.7
                        height: parent.height * 0.64
                        path: provider.logo
                        decodeAtDrawnSize: true
                    }
                }
            }

            SearchField {
                id: search
                objectName: "providerSearch"
                width: side.width
                hint: provider.searchHint
                onQueryEdited: (query) => provider.query = query
            }

            Row {
                width: side.width
                spacing: UiScale.px(6)
                CategoryRow {
                    objectName: "providerMovies"
                    width: (side.width - parent.spacing) / 2
                    centred: true
                    name: "Filmes (" + provider.movieCount + ")"
                    selected: provider.kind === 1
                    onTapped: provider.kind = 1
                }
                CategoryRow {
                    objectName: "providerSeries"
                    width: (side.width - parent.spacing) / 2
                    centred: true
                    name: "Séries (" + provider.seriesCount + ")"
                    selected: provider.kind === 2
                    onTapped: provider.kind = 2
                }
            }

            UiText {
                text: "CATEGORIAS"
                color: AppPalette.textMuted
                size: Typography.size12
                weight: Typography.bold
            }

            ListView {
                id: genreList
                objectName: "providerGenres"
                keyNavigationEnabled: false // the arrows move the focus between rows, not the view
                width: side.width
                height: side.height - y
                clip: true
                model: provider.genres
                spacing: UiScale.px(6)
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: ThemedScrollBar { }
                delegate: CategoryRow {
                    required property int genreId
                    required name
                    required selected
                    objectName: "genre:" + genreId
                    width: ListView.view.width
                    icon: "movie"
                    onTapped: provider.selectGenre(genreId)
                }
            }
        }

        Item {
            id: results
            anchors { left: side.right; leftMargin: UiScale.px(6); right: parent.right; top: parent.top; bottom: parent.bottom }

            readonly property real gap: UiScale.px(6)
            readonly property real cellWidth: Math.max(1, (width - 5 * gap) / 6)
            readonly property real cellHeight: cellWidth * 1.5 + UiScale.px(36) + UiScale.unscaled(4) // the poster and its caption

            LoadStateView {
                objectName: "providerLoadState"
                anchors.fill: parent
                visible: !provider.loaded || grid.count === 0
                loading: !provider.loaded
                message: provider.emptyText
                canRetry: false
            }
            UiText {
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.verticalCenter; topMargin: UiScale.px(30) }
                visible: !provider.loaded
                text: "Procurando os títulos…"
                size: Typography.size14
                color: AppPalette.textMuted
            }

            GridView {
                id: grid
                objectName: "providerGrid"
                keyNavigationEnabled: false
                anchors.fill: parent
                anchors.rightMargin: -results.gap
                visible: count > 0
                clip: true
                model: provider.grid
                cellWidth: width / 6 - 0.01
                cellHeight: results.cellHeight + results.gap
                bottomMargin: UiScale.px(10) - results.gap // below the last row
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                T.ScrollBar.vertical: ThemedScrollBar { }

                delegate: Item {
                    id: cell
                    required property int index
                    required property string shortTitle
                    required property string cover
                    width: grid.cellWidth
                    height: grid.cellHeight
                    PosterCard {
                        objectName: "providerPoster:" + cell.index
                        width: results.cellWidth
                        height: results.cellHeight
                        title: cell.shortTitle
                        coverUrl: cell.cover
                        onTapped: TitleOpening.openTitle(root, provider.item(cell.index), false)
                    }
                }
            }
        }
    }
}
