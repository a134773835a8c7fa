import QtQuick
import Pelmox

// A raster file of the assets folder ("logo.png", "streaming/netflix.png", ...), taken from the memory
// image cache that the asset pre-loading fills, so it is drawn in the first frame.
Image {
    property string path

    source: path.length > 0 ? "image://pelmox-asset/" + path : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    asynchronous: false
}
