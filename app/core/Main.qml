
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
                width: canvas.canvasWidth
                height: canvas.canvasHeight
                sourceComponent: AppRoot.restoring ? restoringComponent
                                                   : AppRoot.signedIn ? signedInComponent : loginComponent
            }
        }
    }

    Component {
        id: loginComponent
        LoginScreen {
            onSignedIn: (credentials) => AppRoot.acceptSignIn(credentials)
        }
    }
    Component {
        id: restoringComponent
        PreparationScreen {
            waitingForAccount: true
        }
    }
    Component {
        id: signedInComponent
        SignedInRoot {}
    }

    Shortcut {
        sequence: "F11"
        context: Qt.ApplicationShortcut
        onActivated: AppRoot.switchFullScreen(!AppRoot.fullScreen)
    }
}
