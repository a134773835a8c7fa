import QtQuick
import QtQuick.Controls
import Pelmox
import PelmoxDemo

// TEMPORARY: a stand-in page from which the player opens on the demo server's media, until the
// application shell and the browsing screens exist.
Rectangle {
    id: root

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
            initialItem: home
        }
    }

    Component {
        id: home

        Item {
            Column {
                anchors.centerIn: parent
                spacing: 28.4

                UiText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Player (tela provisória)"
                    size: Typography.size25
                    weight: Typography.bold
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 17.04

                    ActionButton {
                        icon: "movie"
                        label: "Filme demo"
                        onTapped: Launcher.openMovie()
                    }
                    ActionButton {
                        icon: "series"
                        label: "Episódio demo"
                        onTapped: Launcher.openEpisode()
                    }
                    ActionButton {
                        icon: "tv"
                        label: "Canal demo"
                        onTapped: Launcher.openLive()
                    }
                }
            }
        }
    }

    Connections {
        target: Launcher
        function onRequestReady(request) {
            stack.push(Qt.resolvedUrl("qrc:/Pelmox/player/PlayerScreen.qml"), { request: request, context: root.context },
                       StackView.Immediate)
        }
    }
}
