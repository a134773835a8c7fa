import QtQuick

// The channel list's twin: the window, the list's place and rows (a tile, the logo decoded at the same
// width, the name), in plain Qt Quick. `results` (by query text) stands in for a search: typing in the
// field shows the rows the real search showed for the same text, so only the view's work is timed.
Rectangle {
    id: root
    color: "#0d0d12"

    required property var rows // a Qt item model with the roles "title" and "picture"
    required property rect listRect
    required property real rowHeight
    required property font nameFont
    property var results: ({})

    TextInput {
        objectName: "bareSearch"
        x: root.listRect.x
        y: root.listRect.y - 40
        width: root.listRect.width
        height: 30
        color: "white"
        font: root.nameFont
        focus: true
        onTextChanged: list.model = text.length >= 2 && root.results[text] !== undefined ? root.results[text] : root.rows
    }

    ListView {
        id: list
        objectName: "bareList"
        x: root.listRect.x
        y: root.listRect.y
        width: root.listRect.width
        height: root.listRect.height
        clip: true
        model: root.rows
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds

        delegate: Item {
            required property string title
            required property string picture
            width: ListView.view.width
            height: root.rowHeight

            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: 5
                anchors.rightMargin: 40
                radius: 10
                color: "#1a1a22"

                Rectangle {
                    id: logo
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 29
                    height: 29
                    radius: 7
                    color: "#2a2a34"

                    Image {
                        anchors.fill: parent
                        anchors.margins: 1.4
                        source: picture
                        sourceSize.width: 128
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                }
                Text {
                    anchors.left: logo.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: title
                    font: root.nameFont
                    color: "#f0f0f0"
                    elide: Text.ElideRight
                }
            }
        }
    }
}
