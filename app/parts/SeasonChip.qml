import QtQuick
import Pelmox

// "Temporada N" in the season rail of the episode panel, underlined in the accent colour when chosen.
TileSurface {
    id: root

    property int season
    property bool chosen: false

    implicitWidth: label.implicitWidth + 2 * UiScale.px(10)
    implicitHeight: UiScale.px(46)

    FocusRing { shown: root.keyboardFocused }
    UiText {
        id: label
        anchors.centerIn: parent
        text: "Temporada " + root.season
        size: UiScale.px(16)
        weight: Typography.semiBold
        color: root.chosen || root.hovered ? AppPalette.white(1) : AppPalette.white(0.85)
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Rectangle {
        anchors.horizontalCenter: label.horizontalCenter
        anchors.top: label.bottom
        anchors.topMargin: UiScale.px(4)
        width: label.width
        height: UiScale.unscaled(3)
        radius: height / 2
        color: AppPalette.accent
        opacity: root.chosen ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
