import QtQuick
import Pelmox

// The keyboard's focus ring for a tile that draws no border of its own: the accent outline FocusTile
// shows, over the tile while `shown` (bind it to the tile's `keyboardFocused`).
Rectangle {
    property bool shown: false

    anchors.fill: parent
    visible: shown
    color: "transparent"
    radius: UiScale.px(8)
    border.width: UiScale.unscaled(3)
    border.color: AppPalette.accent
    z: 10
}
