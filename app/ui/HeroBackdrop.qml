import QtQuick
import Pelmox

// The backdrop of the movie and series pages, bottom to top: the picture (when `url` is set), the side
// and bottom fades, the page content, and "Voltar".
Item {
    id: root

    property string url
    default property alias content: contentLayer.data
    readonly property alias backButton: back

    CoverImage {
        anchors.fill: parent
        visible: root.url.length > 0
        url: root.url
        decodeWidth: 1280
    }
    Rectangle {
        anchors.fill: parent
        gradient: AppPalette.heroFadeSide
    }
    Rectangle {
        anchors.fill: parent
        gradient: AppPalette.heroFadeBottom
    }
    Item {
        id: contentLayer
        anchors.fill: parent
    }
    BackButtonBar {
        id: back
        x: UiScale.px(24)
        y: UiScale.px(12)
        width: UiScale.px(144)
    }
}
