import QtQuick
import QtQuick.Templates as T
import Pelmox

// The live TV section as the shell shows it: on the window's root page stack, where the player page
// goes above it.
Rectangle {
    gradient: AppPalette.pageGradient

    T.StackView {
        objectName: "rootPageStack"
        anchors.fill: parent
        initialItem: LiveTvScreen {
            objectName: "liveScreen"
            scope: AppRoot.scope
            visibleSection: true
        }
    }
}
