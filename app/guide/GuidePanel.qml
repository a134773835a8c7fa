pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// The programme guide under the live preview: the channel's logo and name, the running programme's
// progress and times, and three rows (now, then the next two). Invisible until the first answer.
Item {
    id: root

    property alias scope: panel.scope
    property alias streamId: panel.streamId
    property alias channelName: panel.channelName
    property alias channelLogo: panel.channelLogo
    readonly property alias controller: panel

    GuidePanelController {
        id: panel
    }

    opacity: panel.hasData ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 220 } }

    Flickable {
        anchors.fill: parent
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        Column {
            id: content
            width: parent.width
            spacing: UiScale.px(10)

            Row {
                width: parent.width
                spacing: UiScale.px(10)

                CoverImage {
                    id: logo
                    visible: panel.shownLogo.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: UiScale.px(40)
                    height: UiScale.px(26)
                    url: panel.shownLogo
                    contain: true
                    decodeWidth: 128
                }
                EmojiText {
                    objectName: "guideChannelName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (logo.visible ? logo.width + parent.spacing : 0)
                    plainText: panel.shownName
                    size: UiScale.px(16)
                    weight: Font.Bold
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
            }

            Rectangle {
                width: parent.width
                height: UiScale.unscaled(3)
                radius: height / 2
                color: AppPalette.white(0.18)

                Rectangle {
                    objectName: "guideProgressFill"
                    width: parent.width * panel.progress
                    height: parent.height
                    radius: parent.radius
                    color: AppPalette.accent
                }
            }

            Item {
                width: parent.width
                height: startLabel.implicitHeight

                UiText {
                    id: startLabel
                    objectName: "guideStart"
                    anchors.left: parent.left
                    text: panel.startText
                    size: Typography.size11
                    color: AppPalette.textMuted
                }
                UiText {
                    objectName: "guideStop"
                    anchors.right: parent.right
                    text: panel.stopText
                    size: Typography.size11
                    color: AppPalette.textMuted
                }
            }

            Repeater {
                model: panel.rows
                delegate: Item {
                    id: guideRow
                    required property int index
                    required property string title
                    required property string times
                    width: content.width
                    height: Math.max(rowTitle.implicitHeight, rowTimes.implicitHeight)

                    Rectangle {
                        id: dot
                        anchors.verticalCenter: parent.verticalCenter
                        width: UiScale.px(9)
                        height: width
                        radius: width / 2
                        color: AppPalette.guideMarks[guideRow.index]
                    }
                    UiText {
                        id: rowTitle
                        objectName: "guideRowTitle" + guideRow.index
                        anchors { left: dot.right; leftMargin: UiScale.px(8); right: rowTimes.left; rightMargin: UiScale.px(8); verticalCenter: parent.verticalCenter }
                        text: guideRow.title
                        size: Typography.size13
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                    UiText {
                        id: rowTimes
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: guideRow.times
                        size: Typography.size12
                        color: AppPalette.textMuted
                    }
                }
            }
        }
    }
}
