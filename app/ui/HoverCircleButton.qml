import QtQuick
import Qt5Compat.GraphicalEffects
import Pelmox

// The scroll arrow of a horizontal rail: a small dark rounded square with a chevron (mirrored for
// `left`), fading in and out with `shown` and ignoring clicks while hidden.
TileSurface {
    id: root

    property bool mirrored: false
    property bool shown: true

    implicitWidth: UiScale.px(16) + 2 * UiScale.px(5)
    implicitHeight: implicitWidth
    enabled: shown
    activeFocusOnTab: false // the keyboard scrolls a rail by moving along it
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    RectangularGlow {
        anchors.fill: box
        anchors.topMargin: UiScale.unscaled(2)
        anchors.bottomMargin: -UiScale.unscaled(2)
        glowRadius: UiScale.unscaled(6)
        spread: 0
        cornerRadius: box.radius + glowRadius
        color: AppPalette.black(0.25)
    }
    Rectangle {
        id: box
        anchors.fill: parent
        radius: UiScale.px(5)
        color: root.hovered ? AppPalette.black(0.75) : AppPalette.black(0.55)
        border.width: UiScale.unscaled(1)
        border.color: AppPalette.white(0.55)
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    AppIcon {
        anchors.centerIn: parent
        key: "chevron-right"
        size: UiScale.px(16)
        mirror: root.mirrored
    }
}
