import QtQuick
import Pelmox

// A titled box of the settings: the title, a gap of 5.68 and the children in a column.
Rectangle {
    id: root

    property string title
    default property alias content: body.data
    property alias spacing: body.spacing
    // The gap a column leaves below the card.
    readonly property real spacingBelow: UiScale.px(12)

    implicitWidth: UiScale.px(352)
    implicitHeight: column.implicitHeight + 2 * UiScale.px(16)
    color: AppPalette.white(0.04)
    border.width: UiScale.unscaled(1)
    border.color: AppPalette.white(0.08)
    radius: UiScale.px(14)

    Column {
        id: column
        x: UiScale.px(16)
        y: UiScale.px(16)
        width: root.width - 2 * UiScale.px(16)
        spacing: UiScale.px(4)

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
