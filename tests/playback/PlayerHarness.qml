import QtQuick
import QtQuick.Controls
import Pelmox

// The window of the player page tests: the design canvas and a root page stack, as the shell has.
Rectangle {
    id: root

    property alias stack: stack
    color: AppPalette.background

    // What the shell hands the player page.
    readonly property ShellContext context: ShellContext {
        scope: AppRoot.scope
        fullScreen: AppRoot.fullScreen
        onFullScreenSwitchRequested: (on) => AppRoot.switchFullScreen(on)
    }

    DesignCanvas {
        anchors.fill: parent

        StackView {
            id: stack
            objectName: "rootStack"
            anchors.fill: parent
            // The first page holds a small picture, as the live TV screen holds its preview.
            initialItem: Item {
                Item {
                    objectName: "previewFrame"
                    x: 100
                    y: 100
                    width: 480
                    height: 270

                    VideoSurface {
                        objectName: "previewSurface"
                        anchors.fill: parent
                    }
                }
            }
        }
    }

    // Stands in for the shell's window-wide F11, which toggles full screen everywhere.
    Shortcut {
        sequence: "F11"
        context: Qt.ApplicationShortcut
        onActivated: AppRoot.switchFullScreen(!AppRoot.fullScreen)
    }

    // Back to the empty first page.
    function closeAll() {
        stack.pop(stack.get(0), StackView.Immediate)
    }

    function openPlayer(request) {
        return stack.push(Qt.resolvedUrl("qrc:/Pelmox/player/PlayerScreen.qml"), { request: request, context: root.context },
                          StackView.Immediate)
    }
}
