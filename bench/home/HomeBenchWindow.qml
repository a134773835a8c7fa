import QtQuick
import QtQuick.Templates as T
import Pelmox

// The home benchmark's window: the design canvas with the root page stack, first showing the page
// background (as the preparation screen leaves it), then the main screen in its place.
Rectangle {
    color: AppPalette.background

    function showMainScreen() {
        stack.replace(null, mainComponent, {}, T.StackView.Immediate)
    }

    DesignCanvas {
        anchors.fill: parent

        T.StackView {
            id: stack
            objectName: "rootPageStack"
            anchors.fill: parent
            initialItem: Rectangle { gradient: AppPalette.pageGradient }
        }
    }

    Component {
        id: mainComponent
        MainScreen { }
    }
}
