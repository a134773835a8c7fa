import QtQuick
import QtQuick.Templates as T
import Pelmox

// The live TV section as the shell shows it: on the window's root page stack, where the player page
// goes above it.
Rectangle {
    gradient: AppPalette.pageGradient

    T.StackView {
    readonly property ShellContext context: ShellContext {
        scope: AppRoot.scope
        fullScreen: AppRoot.fullScreen
        onFullScreenSwitchRequested: (on) => AppRoot.switchFullScreen(on)
    }

        objectName: "rootPageStack"
        anchors.fill: parent
        initialItem: LiveTvScreen {
            objectName: "liveScreen"
            context: root.context
            visibleSection: true
        }
    }
}
