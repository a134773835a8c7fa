import QtQuick
import Pelmox

// A section of the home page: a heading (icon and title) above a horizontal rail of cards.
Column {
    id: root

    property string title
    property string icon
    property color iconColour: "white"
    property real railHeight: UiScale.px(160)
    property alias model: rail.model
    property alias delegate: rail.delegate
    readonly property alias rail: rail

    spacing: UiScale.px(8)

    Row {
        x: UiScale.px(30)
        spacing: UiScale.px(8)
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            key: root.icon
            size: UiScale.px(18)
            colour: root.iconColour
        }
        UiText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            size: Typography.size18
            weight: Typography.extraBold
        }
    }

    HorizontalRail {
        id: rail
        width: root.width
        height: root.railHeight
        spacing: UiScale.px(12)
        leftPadding: UiScale.px(30)
        rightPadding: UiScale.px(30)
    }
}
