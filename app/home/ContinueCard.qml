import QtQuick
import Pelmox

// A title in progress: its cover with the time left and a progress bar, its title under it. A click
// resumes playback.
TileSurface {
    id: root

    property string title
    property string coverUrl
    property string remaining
    property real progress: 0

    width: UiScale.px(236)
    height: frame.height + UiScale.px(8) + titleText.height

    Rectangle {
        id: frame
        objectName: "continueFrame"
        width: root.width
        height: UiScale.px(132)
        radius: UiScale.px(8)
        color: AppPalette.surface
        border.width: UiScale.unscaled(3)
        border.color: root.hovered || root.keyboardFocused ? AppPalette.accent : "transparent"

        CoverImage {
            anchors.fill: parent
            anchors.margins: frame.border.width
            url: root.coverUrl
            decodeWidth: 520
            radius: frame.radius - frame.border.width
        }
        Badge {
            objectName: "continueRemaining"
            anchors { left: parent.left; top: parent.top; margins: UiScale.px(8) }
            text: root.remaining
        }
        ProgressStrip {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: frame.border.width }
            height: UiScale.unscaled(5)
            radius: frame.radius - frame.border.width
            progress: root.progress
            trackColour: AppPalette.black(0.54)
            fillColour: AppPalette.accent
        }
    }

    UiText {
        id: titleText
        anchors { top: frame.bottom; topMargin: UiScale.px(8) }
        width: root.width
        text: root.title
        size: Typography.size14
        weight: Typography.semiBold
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
