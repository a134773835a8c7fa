import QtQuick
import Pelmox

// A titled box of the settings: the title, a gap of 5.68 and the children in a column.
Rectangle {
    id: root

    property string title
    default property alias content: body.data
    property alias spacing: body.spacing
    // The gap a column leaves below the card.
    readonly property real spacingBelow: UiScale.px(12) // 17.04

    implicitWidth: 500
    implicitHeight: column.implicitHeight + 2 * UiScale.px(16) // 22.72 inside
    color: AppPalette.white(0.04)
    border.width: 1
    border.color: AppPalette.white(0.08)
    radius: UiScale.px(14) // 19.88

    Column {
        id: column
        x: UiScale.px(16)
        y: UiScale.px(16)
        width: root.width - 2 * UiScale.px(16)
        spacing: UiScale.px(4) // 5.68

        UiText {
            width: parent.width
            text: root.title
            size: Typography.size15
            weight: Typography.bold
        }
        Column {
            id: body
            width: parent.width
        }
    }
}
