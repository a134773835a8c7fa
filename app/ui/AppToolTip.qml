import QtQuick
import Pelmox

// A short label that appears after `delay` ms while `shown` holds (usually the owner's hover), centred
// below its parent (or above it with `above`). Drawn on the design canvas, so it scales with the rest.
Item {
    id: root

    property string text
    property bool shown: false
    property int delay: 400
    property bool above: false

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    y: above ? -height - UiScale.px(4) : (parent ? parent.height + UiScale.px(4) : 0)
    width: label.implicitWidth + 2 * UiScale.px(7)
    height: label.implicitHeight + 2 * UiScale.px(4)
    z: 1000
    visible: opacity > 0
    opacity: 0

    Timer {
        id: wait
        interval: root.delay
        onTriggered: root.opacity = 1
    }
    onShownChanged: {
        if (shown && text.length > 0) {
            wait.restart()
        } else {
            wait.stop()
            opacity = 0
        }
    }
    Behavior on opacity { NumberAnimation { duration: 100 } }

    Rectangle {
        anchors.fill: parent
        radius: UiScale.px(5)
        color: AppPalette.black(0.85)
        border.width: UiScale.unscaled(1)
        border.color: AppPalette.white(0.10)
    }
    UiText {
        id: label
        anchors.centerIn: parent
        text: root.text
        size: Typography.size11
        weight: Typography.semiBold
    }
}
