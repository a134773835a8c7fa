import QtQuick

// A page transition of the section page stack: an entering page fades in over the second half of
// `duration` (ease-out), a leaving page fades out over the first half (ease-in).
Transition {
    id: root

    property bool entering: true
    property int duration: 220

    SequentialAnimation {
        PropertyAction { property: "opacity"; value: root.entering ? 0 : 1 }
        PauseAnimation { duration: root.entering ? root.duration / 2 : 0 }
        NumberAnimation {
            property: "opacity"
            to: root.entering ? 1 : 0
            duration: root.duration / 2
            easing.type: Easing.Bezier
            easing.bezierCurve: root.entering ? [0, 0, 0.58, 1, 1, 1] : [0.42, 0, 1, 1, 1, 1]
        }
    }
}
