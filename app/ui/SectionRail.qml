import QtQuick
import Pelmox

// A home row: a heading (icon and title) over a horizontal rail of the items. Nothing at all when the
// model is empty. `indent` adds to the rail's left padding.
Item {
    id: root

    property string icon
    property color iconColour: "white"
    property string title
    property alias model: rail.model
    property alias delegate: rail.delegate
    property alias spacing: rail.spacing
    property real railHeight: UiScale.px(157) // 222.94, the ranked rows
    property real indent: 0
    readonly property bool empty: rail.list.count === 0
    // The gap the page leaves below the section.
    readonly property real spacingBelow: UiScale.px(22) // 31.24

    visible: !empty
    implicitWidth: 800
    implicitHeight: empty ? 0 : heading.height + UiScale.px(8) + rail.height // 11.36 under the heading

    Row {
        id: heading
        x: UiScale.px(24) // 34.08
        spacing: UiScale.px(8) // 11.36
        height: Math.max(headingIcon.height, headingText.implicitHeight)

        AppIcon {
            id: headingIcon
            anchors.verticalCenter: parent.verticalCenter
            key: root.icon
            size: UiScale.px(18) // 25.56
            colour: root.iconColour
        }
        UiText {
            id: headingText
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            size: Typography.size18
            weight: Typography.extraBold
        }
    }
    HorizontalRail {
        id: rail
        anchors { left: parent.left; right: parent.right; top: heading.bottom; topMargin: UiScale.px(8) }
        height: root.railHeight
        leftPadding: UiScale.px(24) + root.indent // 34.08 + indent
        rightPadding: UiScale.px(24)
    }
}
