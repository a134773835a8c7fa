import QtQuick
import Pelmox

// A section tab of the main screen's top bar. The chosen tab has an accent icon and an accent bar
// under it; the border shows only under the pointer.
FocusTile {
    id: root

    property string icon
    property string label
    property bool current: false
    // The space a tab row leaves on each side of a tab.
    readonly property real sideMargin: UiScale.px(3)

    radius: UiScale.px(10)
    borderWidth: UiScale.unscaled(3)
    insetLeft: UiScale.px(9)
    insetRight: UiScale.px(9)
    insetTop: UiScale.px(7)
    insetBottom: UiScale.px(7)
    activeFill: "transparent"

    Item {
        implicitWidth: iconItem.width + UiScale.px(7) + text.implicitWidth
        implicitHeight: Math.max(iconItem.height, text.implicitHeight)

        Row {
            anchors.centerIn: parent
            spacing: UiScale.px(7)

            AppIcon {
                id: iconItem
                anchors.verticalCenter: parent.verticalCenter
                key: root.icon
                size: UiScale.px(18)
                colour: root.current ? AppPalette.accent : "white"
            }
            UiText {
                id: text
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                size: Typography.size15
                weight: Typography.semiBold
            }
        }
    }

    // Along the tile's bottom edge, 17.04 in from both sides (it sits in the content area, hence the
    // inset and border taken back).
    Rectangle {
        visible: root.current
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.leftMargin: UiScale.px(12) - root.insetLeft - root.borderWidth
        anchors.rightMargin: UiScale.px(12) - root.insetRight - root.borderWidth
        anchors.bottomMargin: -root.insetBottom - root.borderWidth
        height: UiScale.unscaled(3)
        radius: height / 2
        color: AppPalette.accent
        // Only the top corners are rounded: a square strip covers the bottom ones.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }
}
