pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// The root of the window: the login screen while signed out, a waiting screen while the saved account
// waits for the keyring at start-up, the signed-in screens otherwise, all laid out on the design
// canvas. F11 toggles full screen everywhere.
WindowFrame {
    id: root

    Rectangle {
        anchors.fill: parent
        color: AppPalette.background
    }

    DesignCanvas {
        id: canvas
        anchors.fill: parent

        // Built anew whenever the signed-in user name changes, so every screen state starts fresh.
        Repeater {
            model: [AppRoot.identity]
            delegate: Loader {
                id: screenLoader
                width: canvas.canvasWidth
                height: canvas.canvasHeight
                // By address rather than by type, so that only the screen shown is compiled: naming the
                // signed-in screens here would load all their files (and the modules they import)
                // before the login screen's first frame.
                source: AppRoot.restoring ? "PreparationScreen.qml"
                                          : AppRoot.signedIn ? "SignedInRoot.qml" : "../account/LoginScreen.qml"
                // Loaded by address, the screens cannot require properties: they are handed them here.
                onLoaded: {
                    if (AppRoot.restoring)
                        item.waitingForAccount = true
                    else if (!AppRoot.signedIn)
                        item.firstFrameShown = Qt.binding(() => AppRoot.firstFrameShown)
                }
                Connections {
                    target: screenLoader.item
                    ignoreUnknownSignals: true
                    function onSignedIn(credentials) { AppRoot.acceptSignIn(credentials) }
                }
            }
        }
    }

    Shortcut {
        sequence: "F11"
        context: Qt.ApplicationShortcut
        onActivated: AppRoot.switchFullScreen(!AppRoot.fullScreen)
    }
}
