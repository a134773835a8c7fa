pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

Rectangle {
    id: root

    property int page: galleryPage > 0 && galleryPage <= 5 ? galleryPage : 1
    readonly property string base: coversBase

    gradient: AppPalette.pageGradient

    // Real pictures from the demo server when one is given; otherwise addresses that show fallbacks.
    function poster(i) { return base.length > 0 ? base + "/t/p/w600_and_h900_bestv2/m" + (100001 + i) + ".jpg" : "" }
    function seriesPoster(i) { return base.length > 0 ? base + "/t/p/w600_and_h900_bestv2/s" + (700001 + i) + ".jpg" : "" }
    function logo(i) { return base.length > 0 ? base + "/logos/" + (1001 + i) + ".png" : "" }
    function backdrop(i) { return base.length > 0 ? base + "/t/p/w1280/b-m" + (100001 + i) + ".jpg" : "" }

    DesignCanvas {
        id: canvas
        anchors.fill: parent

        Item {
            anchors.fill: parent

            Rectangle {
                id: topBar
                width: parent.width
                height: UiScale.px(48)
                color: AppPalette.backgroundTop

                UiText {
                    anchors { left: parent.left; leftMargin: UiScale.px(24); verticalCenter: parent.verticalCenter }
                    text: "Galeria de componentes"
                    size: Typography.size18
                    weight: Typography.extraBold
                }
                Row {
                    anchors { right: parent.right; rightMargin: UiScale.px(24); verticalCenter: parent.verticalCenter }
                    spacing: UiScale.px(3) * 2 // 4.26 on each side of a tab

                    NavTab { icon: "list"; label: "Blocos"; current: root.page === 1; onTapped: root.page = 1 }
                    NavTab { icon: "movie"; label: "Capas"; current: root.page === 2; onTapped: root.page = 2 }
                    NavTab { icon: "series"; label: "Detalhes"; current: root.page === 3; onTapped: root.page = 3 }
                    NavTab { icon: "alert"; label: "Diálogos"; current: root.page === 4; onTapped: root.page = 4 }
                    NavTab { icon: "gear"; label: "Tema"; current: root.page === 5; onTapped: root.page = 5 }
                }
            }

            Loader {
                anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }
                source: "GalleryPage" + root.page + ".qml"
            }
        }
    }
}
