import QtQuick
import Pelmox

// Text of the kit: white, the platform family, a fractional pixel size (`size`, canvas pixels) and a
// numeric weight. Everything else is Text's own.
Text {
    id: root

    property real size: Typography.size12
    property int weight: Typography.medium
    // Line height as a multiple of the font size (1.38: lines 1.38 × size apart); 0: the font's own.
    property real lineHeightFactor: 0

    color: "white"
    font.pointSize: UiScale.pt(size)
    font.weight: weight
    lineHeightMode: lineHeightFactor > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: lineHeightFactor > 0 ? size * lineHeightFactor : 1.0
    textFormat: Text.PlainText
    renderType: Text.QtRendering
}
