import QtQuick
import Pelmox

// A raster file of the assets folder ("logo.png", "streaming/netflix.png", ...), taken from the memory
// image cache that the asset pre-loading fills, so it is drawn in the first frame.
Image {
    property string path

    // Reading UiScale first makes sure the engine has the kit's image providers (see UiScale::create).
    source: path.length > 0 && UiScale.factor > 0 ? "image://pelmox-asset/" + path : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    // Mipmaps keep a strongly shrunk picture crisp, but building them for the window-sized pictures
    // costs a large share of the first frame on a software renderer.
    mipmap: false
    /// For a picture drawn at a small fraction of its size, in a box of fixed size: decoded at the size
    /// drawn, as sharp as mipmaps would make it, without a large texture and its mipmaps to build.
    property bool decodeAtDrawnSize: false
    /// The same for a picture whose width follows its proportions: decoded at the height drawn.
    property bool decodeAtDrawnHeight: false
    readonly property real drawnPixels: Screen.devicePixelRatio * scale
    sourceSize: decodeAtDrawnSize && width > 0 && height > 0
                ? Qt.size(Math.ceil(width * drawnPixels), Math.ceil(height * drawnPixels))
                : decodeAtDrawnHeight && height > 0 ? Qt.size(0, Math.ceil(height * drawnPixels)) : undefined
    asynchronous: false
}
