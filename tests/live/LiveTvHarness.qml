import QtQuick
import QtQuick.Templates as T
import Pelmox

// The live TV section as the shell shows it: on the window's root page stack, where the player page
// goes above it.
Rectangle {
    id: root
    gradient: AppPalette.pageGradient

    readonly property ShellContext context: ShellContext {
        scope: AppRoot.scope
        fullScreen: AppRoot.fullScreen
        onFullScreenSwitchRequested: (on) => AppRoot.switchFullScreen(on)
    }

    T.StackView {
        objectName: "rootPageStack"
        anchors.fill: parent
        initialItem: LiveTvScreen {
            objectName: "liveScreen"
            context: root.context
            visibleSection: true
        }
    }
}
