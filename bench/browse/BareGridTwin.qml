import QtQuick

// The movie grid's twin: the window, the grid's place and cells, the same pictures decoded at the same
// width and the same captions, in plain Qt Quick.
Rectangle {
    id: root
    color: "#0d0d12"

    required property var rows // a Qt item model with the roles "title" and "picture"
    required property rect gridRect
    required property real cellWidth
    required property real cellHeight
    required property real posterWidth
    required property font captionFont

    GridView {
        objectName: "bareGrid"
        x: root.gridRect.x
        y: root.gridRect.y
        width: root.gridRect.width
        height: root.gridRect.height
        clip: true
        model: root.rows
        cellWidth: root.cellWidth
        cellHeight: root.cellHeight
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 0

        delegate: Item {
            required property string title
            required property string picture
            width: root.cellWidth
            height: root.cellHeight

            Rectangle {
                id: frame
                width: root.posterWidth
                height: width * 1.5
                radius: 8
                color: "#1c1c24"

                Image {
                    anchors.fill: parent
                    anchors.margins: 3
                    source: picture
                    sourceSize.width: 300
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }
            Text {
                anchors.top: frame.bottom
                anchors.topMargin: 5
                width: root.posterWidth
                text: title
                font: root.captionFont
                color: "#f0f0f0"
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
