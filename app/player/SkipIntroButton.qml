import QtQuick
import Pelmox

// "Pular Intro": a dark rounded box over the picture, shown and hidden with the controls.
TileSurface {
    id: root

    property bool shown: true

    implicitWidth: row.implicitWidth + 2 * UiScale.px(20)
    implicitHeight: row.implicitHeight + 2 * UiScale.px(10)
    opacity: shown ? 1 : 0
    visible: opacity > 0
    enabled: shown
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Rectangle {
        anchors.fill: parent
        radius: UiScale.px(8)
        color: AppPalette.black(root.hovered ? 0.90 : 0.70)
        border.width: UiScale.unscaled(1)
        border.color: AppPalette.white(0.30)
        Behavior on color { ColorAnimation { duration: 150 } }
    }

    FocusRing { shown: root.keyboardFocused }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: UiScale.px(8)

        UiText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Pular Intro"
            size: Typography.size14
            weight: Typography.semiBold
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            key: "skip-forward"
            size: UiScale.px(16)
        }
    }
}
