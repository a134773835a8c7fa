import QtQuick
import QtQuick.Templates as T
import Pelmox

// The signed-in window of the keyboard test: the design canvas with the root page stack and the main
// screen, as the signed-in root has them.
Rectangle {
    color: AppPalette.background

    DesignCanvas {
        anchors.fill: parent

        T.StackView {
            objectName: "rootPageStack"
            anchors.fill: parent
            initialItem: MainScreen { }
        }
    }
}
