import QtQml
import Pelmox

// What the shell hands the screens and the pages they open: the signed-in account's scope, replaced
// whole on an address change (bind to it rather than keep a copy), and the window's full-screen state,
// which a screen changes by asking with switchFullScreen; the shell carries it out.
QtObject {
    property AppScope scope: null
    property bool fullScreen: false

    signal fullScreenSwitchRequested(bool on)

    function switchFullScreen(on: bool) {
        fullScreenSwitchRequested(on)
    }
}
