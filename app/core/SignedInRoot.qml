pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// The window's page stack while signed in: the catalog preparation, then the main screen. Pages that
// cover the whole window (the player, confirmations) are pushed here, above the top bar.
T.StackView {
    id: root
    objectName: "rootPageStack"

    initialItem: preparationComponent

    // Pages here change at once (the player is pushed and popped immediately). The transitions are
    // set all the same, empty: a StackView without any never deletes the pages it pops (Qt 6.4), so a
    // closed player page would keep its player decoding behind the main screen.
    pushEnter: Transition {}
    pushExit: Transition {}
    popEnter: Transition {}
    popExit: Transition {}
    replaceEnter: Transition {}
    replaceExit: Transition {}

    // The main screen's files (and the modules they import) compile on the loader's thread while the
    // preparation runs, so the preparation screen's first frame does not wait for them.
    property Component mainComponent: null
    property bool prepared: false

    function showMainScreen() {
        if (!prepared || !mainComponent)
            return
        if (mainComponent.status === Component.Ready)
            root.replace(null, mainComponent)
        else if (mainComponent.status === Component.Error)
            console.error(mainComponent.errorString())
    }

    Component.onCompleted: {
        mainComponent = Qt.createComponent("MainScreen.qml", Component.Asynchronous)
        mainComponent.statusChanged.connect(showMainScreen)
    }

    Component {
        id: preparationComponent
        PreparationScreen {
            onReady: {
                root.prepared = true
                root.showMainScreen()
            }
        }
    }
}
