pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// Lays out everything inside on a canvas 1500 logical pixels wide and as high as the window allows at
// that width, then stretches the canvas over the window, so the layout is the same at every window
// size and scales as a picture (text stays sharp: it is drawn from distance fields). With no usable
// width the content is shown unscaled. Dialogs of the kit open on the canvas's top layer.
Item {
    id: root

    default property alias content: contentLayer.data
    readonly property bool scaling: width > 0 && isFinite(width) && isFinite(height)
    readonly property real canvasScale: scaling ? width / UiScale.canvasWidth : 1
    // The canvas size the children see.
    readonly property real canvasWidth: canvas.width
    readonly property real canvasHeight: canvas.height
    readonly property alias overlay: overlayLayer

    Item {
        id: canvas
        transformOrigin: Item.TopLeft
        scale: root.canvasScale
        width: root.scaling ? UiScale.canvasWidth : root.width
        height: root.scaling ? root.height / root.canvasScale : root.height

        Item {
            id: contentLayer
            anchors.fill: parent
        }
        Item {
            id: overlayLayer
            objectName: "pelmoxDialogHost"
            anchors.fill: parent
        }
    }

    Binding {
        target: UiScale
        property: "canvasScale"
        value: root.canvasScale
    }
}
