import QtQuick
import Pelmox

// An entry of the settings menu: accent bar (when it has a value line), icon, title and value line.
FocusTile {
    id: root

    property string icon
    property string title
    property string value
    property bool current: false
    readonly property bool hasValue: value.length > 0
    // The gap a list leaves below each entry.
    readonly property real spacingBelow: UiScale.px(2)

    radius: UiScale.px(8)
    borderWidth: UiScale.unscaled(2)
    inset: UiScale.px(8)
    idleFill: current ? AppPalette.white(0.05) : "transparent"
    activeFill: current ? AppPalette.white(0.05) : "transparent"

    Item {
        implicitWidth: texts.x + Math.max(titleText.implicitWidth, valueText.implicitWidth)
        implicitHeight: Math.max(bar.visible ? bar.height : 0, icon.height, texts.implicitHeight)

        Rectangle {
            id: bar
            visible: root.hasValue
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            width: UiScale.unscaled(3)
            height: UiScale.px(28)
            radius: width / 2
            color: root.current ? AppPalette.accent : AppPalette.white(0.12)
        }
        AppIcon {
            id: icon
            x: bar.visible ? bar.width + UiScale.px(12) : 0
            anchors.verticalCenter: parent.verticalCenter
            key: root.icon
            size: UiScale.px(18)
            colour: root.current ? AppPalette.accent : "white"
        }
        Column {
            id: texts
            x: icon.x + icon.width + UiScale.px(12)
            width: parent.width - x
            anchors.verticalCenter: parent.verticalCenter

            UiText {
                id: titleText
                width: parent.width
                text: root.title
                size: Typography.size13
                weight: Typography.bold
                elide: Text.ElideRight
            }
            UiText {
                id: valueText
                width: parent.width
                visible: root.hasValue
                text: root.value.toUpperCase()
                size: UiScale.px(9)
                font.family: Typography.monospace
                font.letterSpacing: 0.8
                color: AppPalette.white(0.85)
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
    }
}
