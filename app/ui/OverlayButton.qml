import QtQuick
import Pelmox

// A player control: an optional icon and an optional label on a dark translucent tile, accent while
// `active` (a menu open, a setting on), with an optional tooltip after 400 ms.
FocusTile {
    id: root

    property string icon
    property string label
    property bool large: false
    property bool active: false
    property string toolTip
    readonly property color contentColour: active ? AppPalette.accent : "white"
    // The gap a control row leaves below the button.
    readonly property real spacingBelow: UiScale.px(6)

    radius: UiScale.px(10)
    borderWidth: UiScale.unscaled(2)
    idleFill: AppPalette.black(0.62)
    activeFill: AppPalette.black(0.80)
    insetLeft: large ? UiScale.px(9) : UiScale.px(8)
    insetRight: insetLeft
    insetTop: large ? UiScale.px(9) : UiScale.px(4)
    insetBottom: insetTop
    implicitWidth: Math.max(47.12, contentRow.implicitWidth + insetLeft + insetRight + 2 * borderWidth)
    implicitHeight: Math.max(47.12, contentRow.implicitHeight + insetTop + insetBottom + 2 * borderWidth)

    Item {
        Row {
            id: contentRow
            anchors.centerIn: parent
            spacing: iconItem.visible && text.visible ? UiScale.px(5) : 0

            AppIcon {
                id: iconItem
                visible: root.icon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                key: root.icon
                size: root.large ? UiScale.px(24) : UiScale.px(17)
                colour: root.contentColour
            }
            UiText {
                id: text
                visible: root.label.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                size: Typography.size11
                weight: Typography.bold
                lineHeightFactor: 1.36
                verticalAlignment: Text.AlignVCenter
                color: root.contentColour
            }
        }
    }

    AppToolTip {
        text: root.toolTip
        shown: root.hovered
        delay: 400
        above: true
        anchors.horizontalCenter: undefined
        x: (root.width - width) / 2 - root.insetLeft - root.borderWidth
        y: -height - UiScale.px(4) - root.insetTop - root.borderWidth
    }
}
