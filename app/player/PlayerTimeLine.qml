import QtQuick
import Pelmox

// The time line of movies and episodes: the position on the left, the slider, the duration on the
// right. Dragging moves the knob and shows the time under it; releasing seeks there; a click seeks at
// once.
Item {
    id: root

    required property PlayerSeekBar seekBar
    readonly property real trackMargin: UiScale.px(10)

    implicitHeight: UiScale.px(28)

    UiText {
        id: positionLabel
        objectName: "positionText"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: UiScale.px(60)
        text: root.seekBar.positionText
        size: Typography.size13
        weight: Typography.semiBold
    }

    Item {
        id: slider
        objectName: "timeSlider"
        anchors.left: positionLabel.right
        anchors.right: durationLabel.left
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height
        readonly property real trackLength: Math.max(1, width - 2 * root.trackMargin)

        function fractionAt(x) {
            return Math.max(0, Math.min(1, (x - root.trackMargin) / trackLength))
        }

        Rectangle {
            id: track
            x: root.trackMargin
            width: slider.trackLength
            height: UiScale.px(4)
            radius: height / 2
            anchors.verticalCenter: parent.verticalCenter
            color: AppPalette.white(0.25)

            Rectangle {
                width: parent.width * root.seekBar.sliderValue
                height: parent.height
                radius: parent.radius
                color: AppPalette.accent
            }
        }

        Rectangle {
            id: knob
            property real diameter: root.seekBar.dragging ? UiScale.px(20) : UiScale.px(14)
            width: diameter
            height: diameter
            radius: diameter / 2
            x: root.trackMargin + slider.trackLength * root.seekBar.sliderValue - diameter / 2
            anchors.verticalCenter: parent.verticalCenter
            color: AppPalette.white(1)
            Behavior on diameter { NumberAnimation { duration: 120 } }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            preventStealing: true
            property bool moved: false
            onPressed: (mouse) => { moved = false }
            onPositionChanged: (mouse) => {
                if (!pressed)
                    return
                moved = true
                root.seekBar.dragTo(slider.fractionAt(mouse.x))
            }
            onReleased: (mouse) => {
                if (moved)
                    root.seekBar.endDrag()
                else
                    root.seekBar.seekToFraction(slider.fractionAt(mouse.x))
            }
            onCanceled: root.seekBar.endDrag()
        }
    }

    UiText {
        id: durationLabel
        objectName: "durationText"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: UiScale.px(60)
        horizontalAlignment: Text.AlignRight
        text: root.seekBar.durationText
        size: Typography.size13
        weight: Typography.semiBold
    }
}
