import QtQuick
import Pelmox

// An icon of the set ("assets/icones/ic-<key>.svg") in a square of `size` canvas pixels, drawn entirely
// in `colour`, contained and centred. Rasterised at the pixel density it has on screen.
Image {
    id: root

    property string key
    property real size: UiScale.px(17)
    property color colour: "white"

    readonly property int pixels: Math.max(1, Math.ceil(size * UiScale.canvasScale * Screen.devicePixelRatio))

    width: size
    height: size
    sourceSize.width: pixels
    sourceSize.height: pixels
    source: key.length > 0 ? "image://pelmox-icon/" + key + "/" + argb(colour) : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    asynchronous: false

    function argb(c) {
        function hex(v) { const s = Math.round(v * 255).toString(16); return s.length < 2 ? "0" + s : s }
        return hex(c.a) + hex(c.r) + hex(c.g) + hex(c.b)
    }
}
