
import QtQuick
import QtQuick.Templates as T
import Pelmox

// The window's page stack while signed in: the catalog preparation, then the main screen. Pages that
// cover the whole window (the player, confirmations) are pushed here, above the top bar.
T.StackView {
    id: root
    objectName: "rootPageStack"

    initialItem: preparationComponent

    Component {
        id: preparationComponent
        PreparationScreen {
            onReady: root.replace(null, mainComponent)
        }
    }
    Component {
        id: mainComponent
        MainScreen {}
    }
}
