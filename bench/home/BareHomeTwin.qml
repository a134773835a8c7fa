import QtQuick

// The home page's twin: the same pictures (backdrop, covers, logos) decoded at the same widths and the
// same texts, each where the home page draws it, in plain Qt Quick. `showing` builds the page, as the
// main screen taking the preparation screen's place builds ours.
Rectangle {
    id: root
    color: "#0d0d12"

    required property var pictures // [{x, y, width, height, source, decodeWidth, contain}]
    required property var texts    // [{x, y, width, height, text, font, color}]
    property bool showing: false

    Loader {
        objectName: "barePage"
        anchors.fill: parent
        active: root.showing

        sourceComponent: Item {
            Repeater {
                model: root.pictures
                delegate: Image {
                    required property var modelData
                    x: modelData.x
                    y: modelData.y
                    width: modelData.width
                    height: modelData.height
                    source: modelData.source
                    sourceSize.width: modelData.decodeWidth
                    fillMode: modelData.contain ? Image.PreserveAspectFit : Image.PreserveAspectCrop
                    asynchronous: true
                    clip: true
                }
            }
            Repeater {
                model: root.texts
                delegate: Text {
                    required property var modelData
                    x: modelData.x
                    y: modelData.y
                    width: modelData.width
                    height: modelData.height
                    text: modelData.text
                    font: modelData.font
                    color: modelData.color
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
            }
        }
    }
}
