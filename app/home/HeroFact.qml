import QtQuick
import Pelmox

// One fact of the hero banner: an icon and a short text.
Row {
    id: root

    property string icon
    property string text
    property color iconColour: "white"
    property real iconOpacity: 0.7

    spacing: UiScale.px(5)

    AppIcon {
        anchors.verticalCenter: parent.verticalCenter
        key: root.icon
        size: UiScale.px(13)
        colour: root.iconColour
        opacity: root.iconOpacity
    }
    UiText {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        size: Typography.size13
        weight: Typography.semiBold
    }
}
