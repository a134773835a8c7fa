import QtQuick
import Pelmox

// One episode in the episode panel: its still over the series cover, "E05" and the running time at
// the top, the title and the watched part at the bottom; the episode now playing under a dark veil
// with a play mark.
TileSurface {
    id: root

    property string seriesCover
    property string still
    property string number
    property string title
    property string duration
    property bool playing: false
    // -1: no progress entry; else 0..1.
    property real progress: -1

    implicitWidth: UiScale.px(182)
    implicitHeight: UiScale.px(104.2236)

    Rectangle {
        anchors.fill: parent
        radius: UiScale.px(10)
        color: AppPalette.surface
    }

    FocusRing { shown: root.keyboardFocused; radius: UiScale.px(10) }
    Item {
        id: content
        anchors.fill: parent
        anchors.margins: outline.border.width
        clip: true

        CoverImage {
            anchors.fill: parent
            url: root.seriesCover
            decodeWidth: EpisodeNavigator.StillDecodeWidth
            radius: outline.radius - outline.border.width
        }
        CoverImage {
            anchors.fill: parent
            visible: root.still.length > 0
            url: root.still
            decodeWidth: EpisodeNavigator.StillDecodeWidth
            radius: outline.radius - outline.border.width
        }

        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: UiScale.px(6) - outline.border.width
            width: numberLabel.implicitWidth + UiScale.px(8)
            height: numberLabel.implicitHeight + UiScale.px(3)
            radius: UiScale.px(4)
            color: AppPalette.accent

            UiText {
                id: numberLabel
                anchors.centerIn: parent
                text: root.number
                size: UiScale.px(10)
                weight: Typography.extraBold
                color: AppPalette.onLight
            }
        }
        Rectangle {
            visible: root.duration.length > 0
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: UiScale.px(6) - outline.border.width
            width: durationLabel.implicitWidth + UiScale.px(8)
            height: durationLabel.implicitHeight + UiScale.px(3)
            radius: UiScale.px(4)
            color: AppPalette.black(0.75)

            UiText {
                id: durationLabel
                anchors.centerIn: parent
                text: root.duration
                size: Typography.size11
                weight: Typography.semiBold
            }
        }

        Rectangle {
            anchors.fill: parent
            visible: root.playing
            color: AppPalette.black(0.45)
            radius: outline.radius - outline.border.width

            Rectangle {
                anchors.centerIn: parent
                width: UiScale.px(34)
                height: width
                radius: width / 2
                color: AppPalette.accent

                AppIcon {
                    anchors.centerIn: parent
                    key: "play"
                    size: UiScale.px(16)
                }
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: bottomColumn.implicitHeight + 2 * UiScale.px(5)
            color: AppPalette.black(0.72)

            Column {
                id: bottomColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: UiScale.px(7)
                anchors.rightMargin: UiScale.px(7)
                spacing: UiScale.px(4)

                UiText {
                    width: parent.width
                    text: root.title
                    size: Typography.size11
                    weight: Typography.semiBold
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Rectangle {
                    visible: root.progress >= 0
                    width: parent.width
                    height: UiScale.unscaled(3)
                    color: AppPalette.white(0.25)

                    Rectangle {
                        width: parent.width * Math.max(0, root.progress)
                        height: parent.height
                        color: AppPalette.accent
                    }
                }
            }
        }
    }

    Rectangle {
        id: outline
        anchors.fill: parent
        radius: UiScale.px(10)
        color: AppPalette.transparent
        border.width: UiScale.unscaled(3)
        border.color: root.hovered ? AppPalette.accent : AppPalette.transparent
    }
}
