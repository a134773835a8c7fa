import QtQuick
import QtQuick.Controls
import Pelmox

// The window of the player page tests: the design canvas and a root page stack, as the shell has.
Rectangle {
    id: root

    property alias stack: stack
    color: AppPalette.background

    DesignCanvas {
        anchors.fill: parent

        StackView {
            id: stack
            objectName: "rootStack"
            anchors.fill: parent
            initialItem: Item {}
        }
    }

    // Back to the empty first page.
    function closeAll() {
        stack.pop(stack.get(0), StackView.Immediate)
    }

    function openPlayer(request) {
        return stack.push(Qt.resolvedUrl("qrc:/Pelmox/playback/PlayerScreen.qml"), { request: request },
                          StackView.Immediate)
    }
}
