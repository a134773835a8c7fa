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
    property real railHeight: UiScale.px(157) // the ranked rows
    property real indent: 0
    readonly property bool empty: rail.list.count === 0
    // The gap the page leaves below the section.
    readonly property real spacingBelow: UiScale.px(22)

    visible: !empty
    implicitWidth: UiScale.px(563)
    implicitHeight: empty ? 0 : heading.height + UiScale.px(8) + rail.height

    Row {
        id: heading
        x: UiScale.px(24)
        spacing: UiScale.px(8)
        height: Math.max(headingIcon.height, headingText.implicitHeight)

        AppIcon {
            id: headingIcon
            anchors.verticalCenter: parent.verticalCenter
            key: root.icon
            size: UiScale.px(18)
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
        leftPadding: UiScale.px(24) + root.indent
        rightPadding: UiScale.px(24)
    }
}
