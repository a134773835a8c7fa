import QtQuick
import Pelmox

// "Label ..... value": the label muted, the value bold and right-aligned in the remaining width.
Item {
    id: root

    property string label
    property string value
    property color valueColour: "white"
    // The gap a column leaves below the row.
    readonly property real spacingBelow: UiScale.px(7)

    implicitWidth: labelText.implicitWidth + UiScale.px(10) + valueText.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)

    UiText {
        id: labelText
        anchors { left: parent.left; top: parent.top }
        text: root.label
        size: Typography.size13
        color: AppPalette.textMuted
    }
    UiText {
        id: valueText
        anchors { left: labelText.right; leftMargin: UiScale.px(10); right: parent.right; top: parent.top }
        text: root.value
        size: Typography.size13
        weight: Typography.bold
        color: root.valueColour
        horizontalAlignment: Text.AlignRight
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
