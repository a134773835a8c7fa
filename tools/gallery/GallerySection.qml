import QtQuick
import Pelmox

// A titled group of the gallery; children flow left to right.
Column {
    id: root

    property string title
    default property alias content: flow.data
    property real flowSpacing: UiScale.px(8)

    spacing: UiScale.px(6)

    UiText {
        text: root.title.toUpperCase()
        size: Typography.size11
        weight: Typography.bold
        color: AppPalette.textMuted
        font.letterSpacing: 0.8
        font.family: Typography.monospace
    }
    Flow {
        id: flow
        width: root.width
        spacing: root.flowSpacing
    }
}
