import QtQuick
import Pelmox

// A player's picture with its fit, black around it, and the subtitles drawn from the player's subtitle
// text (libmpv draws none itself). While it is shown and its player plays, the screen saver waits.
Item {
    id: root

    property alias player: video.player
    property alias fitMode: video.fitMode
    property alias forcedAspect: video.forcedAspect
    readonly property alias renderReady: video.renderReady
    readonly property string subtitleText: player ? player.subText.trim() : ""
    // How far the subtitles rise from their place at the bottom: the height of the controls drawn
    // over the picture's bottom edge, so the lines stay readable above them.
    property real subtitleLift: 0

    Rectangle {
        anchors.fill: parent
        color: AppPalette.black(1)
    }

    MpvVideoItem {
        id: video
        objectName: "videoItem"
        anchors.fill: parent
    }

    Rectangle {
        id: subtitleBox
        objectName: "subtitleBox"
        visible: root.subtitleText.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        // The subtitles' sizes are stated unscaled.
        anchors.bottomMargin: UiScale.unscaled(24) + root.subtitleLift
        width: subtitle.paintedWidth + UiScale.unscaled(16)
        height: subtitle.paintedHeight + UiScale.unscaled(4)
        color: AppPalette.black(0.67)

        UiText {
            id: subtitle
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 2 * UiScale.unscaled(16) - UiScale.unscaled(16))
            text: root.subtitleText
            size: UiScale.unscaled(32)
            weight: Typography.medium
            lineHeightFactor: 1.4
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: AppPalette.white(1)
        }
    }
}
