import QtQuick
import Pelmox

// The loading ring: an accent quarter arc over a faint circle, turning once every 800 ms while shown
// (from 300 ms after it first shows).
Item {
    id: root

    property real size: UiScale.px(46)
    // The arc and the faint circle under it; on an accent fill draw them white.
    property color colour: AppPalette.accent
    property color trackColour: AppPalette.white(0.10)

    implicitWidth: size
    implicitHeight: implicitWidth

    SpinnerRing {
        id: ring
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width
        colour: root.colour
        trackColour: root.trackColour
        strokeFraction: 0.09
        sweep: 90

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 800
            loops: Animation.Infinite
            running: root.visible && turning.elapsed
        }
    }

    // Turns only after a short wait: most waits end before it, and every turning frame redraws the
    // whole window, which on a software renderer takes the processor time the wait itself needs.
    Timer {
        id: turning
        property bool elapsed: false
        interval: 300
        running: root.visible && !elapsed
        onTriggered: elapsed = true
    }
}
