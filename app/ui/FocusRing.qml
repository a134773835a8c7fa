import QtQuick
import Pelmox

// The keyboard's focus ring for a tile that draws no border of its own: the accent outline FocusTile
// shows, over the tile while `shown` (bind it to the tile's `keyboardFocused`).
Rectangle {
    property bool shown: false
    // Corner radius as a base value (drawn × 1.42).
    property real radiusBase: 8

    anchors.fill: parent
    visible: shown
    color: "transparent"
    radius: UiScale.px(radiusBase)
    border.width: 3
    border.color: AppPalette.accent
    z: 10
}
