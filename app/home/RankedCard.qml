import QtQuick
import Pelmox

// One of the ten newest titles: its rank as a large numeral with the cover overlapping its right edge.
TileSurface {
    id: root

    property int rank: 1
    property string coverUrl
    property string title

    readonly property real numeralHeight: UiScale.px(108)
    readonly property real numeralWidth: (rank === 10 ? 300 : 170) * numeralHeight / 260

    width: numeralWidth + poster.width - UiScale.px(10) // overlap 14.2
    height: poster.height

    Accessible.name: title

    AssetImage {
        objectName: "rankNumeral"
        anchors { left: parent.left; bottom: parent.bottom }
        width: root.numeralWidth
        height: root.numeralHeight
        path: "numeros/n" + root.rank + ".png"
        horizontalAlignment: Image.AlignLeft
        decodeAtDrawnSize: true
    }

    Rectangle {
        id: poster
        x: root.numeralWidth - UiScale.px(10)
        width: UiScale.px(104)
        height: UiScale.px(156)
        radius: UiScale.px(8)
        color: AppPalette.surface
        border.width: UiScale.unscaled(3)
        border.color: root.hovered || root.keyboardFocused ? AppPalette.accent : "transparent"

        CoverImage {
            anchors.fill: parent
            anchors.margins: poster.border.width
            url: root.coverUrl
            decodeWidth: 260
            radius: poster.radius - poster.border.width
        }
    }
}
