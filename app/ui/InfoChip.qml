import QtQuick
import Pelmox

// A fact of the movie and series pages: an icon and a short text.
Item {
    id: root

    property string icon
    property string text
    property color iconColour: AppPalette.textMuted
    property color textColour: "white"
    // The gap a row of chips leaves to the right of each.
    readonly property real spacingRight: UiScale.px(18)

    implicitWidth: iconItem.width + UiScale.px(6) + Math.ceil(label.implicitWidth) + UiScale.unscaled(1)
    implicitHeight: Math.max(iconItem.height, label.implicitHeight)

    AppIcon {
        id: iconItem
        anchors.verticalCenter: parent.verticalCenter
        key: root.icon
        size: UiScale.px(14)
        colour: root.iconColour
    }
    UiText {
        id: label
        anchors { left: iconItem.right; leftMargin: UiScale.px(6); verticalCenter: parent.verticalCenter }
        width: Math.min(implicitWidth, root.width - iconItem.width - UiScale.px(6))
        text: root.text
        size: Typography.size13
        color: root.textColour
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
