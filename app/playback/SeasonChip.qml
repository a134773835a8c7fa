import QtQuick
import Pelmox

// "Temporada N" in the season rail of the episode panel, underlined in the accent colour when chosen.
TileSurface {
    id: root

    property int season
    property bool chosen: false

    implicitWidth: label.implicitWidth + 2 * 14.2
    implicitHeight: 65.32

    UiText {
        id: label
        anchors.centerIn: parent
        text: "Temporada " + root.season
        size: 22.72
        weight: Typography.semiBold
        color: root.chosen || root.hovered ? "white" : AppPalette.white(0.85)
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Rectangle {
        anchors.horizontalCenter: label.horizontalCenter
        anchors.top: label.bottom
        anchors.topMargin: 5.68
        width: label.width
        height: 3
        radius: 1.5
        color: AppPalette.accent
        opacity: root.chosen ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
