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
    // costs a large share of the first frame on a software renderer: pictures drawn at a fraction of
    // their size ask for them.
    mipmap: false
    asynchronous: false
}
