import QtQuick
import Pelmox

// A button with an icon and a bold label: "Tentar de novo", the home hero, the live screen. The
// primary one is white with dark content.
FocusTile {
    id: root

    property string icon
    property string label
    property bool primary: false
    readonly property color contentColour: primary ? AppPalette.onLight : "white"

    radius: UiScale.px(8)
    borderWidth: UiScale.unscaled(3)
    insetLeft: UiScale.px(18)
    insetRight: UiScale.px(18)
    insetTop: UiScale.px(8)
    insetBottom: UiScale.px(8)
    idleFill: primary ? "white" : AppPalette.black(0.45)
    activeFill: primary ? "white" : AppPalette.white(0.12)

    Item {
        implicitWidth: (iconItem.visible ? iconItem.width + UiScale.px(8) : 0) + text.implicitWidth
        implicitHeight: Math.max(iconItem.height, text.implicitHeight)

        Row {
            anchors.centerIn: parent
            spacing: UiScale.px(8)

            AppIcon {
                id: iconItem
                visible: root.icon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                key: root.icon
                size: UiScale.px(17)
                colour: root.contentColour
            }
            UiText {
                id: text
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                size: Typography.size14
                weight: Typography.extraBold
                color: root.contentColour
            }
        }
    }
}
