import QtQuick
import QtQuick.Templates as T
import Pelmox

// The theme's scroll bar: a white thumb at 28 % opacity, 55 % while hovered or dragged, kept 3 px
// away from the edge.
T.ScrollBar {
    id: root

    implicitWidth: orientation === Qt.Vertical ? UiScale.px(6) + 2 * padding : 0
    implicitHeight: orientation === Qt.Horizontal ? UiScale.px(6) + 2 * padding : 0
    padding: UiScale.unscaled(3)
    minimumSize: 0.08
    visible: policy === T.ScrollBar.AlwaysOn || (policy === T.ScrollBar.AsNeeded && size < 1.0)

    contentItem: Rectangle {
        radius: Math.min(width, height) / 2
        color: root.hovered || root.pressed ? AppPalette.white(0.55) : AppPalette.white(0.28)
        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
