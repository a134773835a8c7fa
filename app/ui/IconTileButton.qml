import QtQuick
import Pelmox

// An icon button of the main screen's top bar, with a tooltip after 500 ms.
FocusTile {
    id: root

    property string icon
    property string toolTip

    radius: UiScale.px(10)
    borderWidth: UiScale.unscaled(3)
    insetLeft: UiScale.px(4)
    insetRight: UiScale.px(4)
    insetTop: UiScale.px(7)
    insetBottom: UiScale.px(7)
    activeFill: "transparent"

    Item {
        implicitWidth: iconItem.width
        implicitHeight: iconItem.height

        AppIcon {
            id: iconItem
            anchors.centerIn: parent
            key: root.icon
            size: UiScale.px(20)
        }
    }

    AppToolTip {
        text: root.toolTip
        shown: root.hovered
        delay: 500
        anchors.horizontalCenter: undefined
        x: (root.width - width) / 2 - root.insetLeft - root.borderWidth
        y: root.height - root.insetTop - root.borderWidth + UiScale.px(4)
    }
}
