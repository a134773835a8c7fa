import QtQuick
import Pelmox

// "Label   value" of the account information: the label in a fixed 181.76 box, then the value.
Item {
    id: root

    property string label
    property string value
    property color valueColour: "white"
    // The gap a column leaves above the row.
    readonly property real spacingAbove: UiScale.px(8)

    implicitWidth: UiScale.px(128) + valueText.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)

    UiText {
        id: labelText
        width: UiScale.px(128)
        text: root.label
        size: Typography.size12
        elide: Text.ElideRight
    }
    UiText {
        id: valueText
        anchors { left: labelText.right; right: parent.right }
        text: root.value
        size: Typography.size12
        weight: Typography.semiBold
        color: root.valueColour
        wrapMode: Text.Wrap
    }
}
