import QtQuick
import Pelmox

// The body of a detail page: `header`, a gap of 22.72, a flexible space and `footer`, at least as tall
// as the available height less the vertical padding. When `scrollable` it scrolls vertically;
// otherwise, when it does not fit, it is scaled down as a whole, anchored top-centre.
Item {
    id: root

    property Item header: null
    property Item footer: null
    property bool scrollable: false
    property real topPadding: 0
    property real bottomPadding: 0
    property real leftPadding: 0
    property real rightPadding: 0

    readonly property real available: height - topPadding - bottomPadding
    readonly property real natural: (header ? header.implicitHeight : 0) + UiScale.px(16)
                                    + (footer ? footer.implicitHeight : 0)
    readonly property real fitScale: !scrollable && natural > available && available > 0 ? available / natural : 1

    onHeaderChanged: place()
    onFooterChanged: place()
    Component.onCompleted: place()

    function place() {
        if (header) {
            header.parent = column
            header.anchors.top = column.top
            header.anchors.left = column.left
            header.anchors.right = column.right
        }
        if (footer) {
            footer.parent = column
            footer.anchors.bottom = column.bottom
            footer.anchors.left = column.left
            footer.anchors.right = column.right
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        interactive: root.scrollable
        clip: root.scrollable
        contentWidth: width
        contentHeight: root.scrollable ? column.height + root.topPadding + root.bottomPadding : height
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: column
            x: root.leftPadding
            y: root.topPadding
            width: root.width - root.leftPadding - root.rightPadding
            height: Math.max(root.natural, root.available)
            transformOrigin: Item.Top
            scale: root.fitScale
        }
    }
}
