import QtQuick
import Pelmox

// The right column of the live TV screen: the previewed channel's 16:9 picture (spinner, failure,
// quality chips, "Tela cheia") above its guide, or an invitation to pick a channel.
Item {
    id: root

    required property ChannelPreviewController preview
    property AppScope scope
    readonly property bool showsChannel: preview.hasChannel
    // What the picture shows instead of the stream, for whoever reads the console (scripts wait on it).
    readonly property LoggingCategory log: LoggingCategory { name: "pelmox.previa" }

    // The player page borrows the surface while it is open; once it is closed the surface is drawn
    // here again, whenever the page itself gets destroyed.
    function reclaimSurface() {
        if (surface.parent !== surfaceHolder) {
            surface.parent = surfaceHolder
            surface.anchors.fill = surfaceHolder
        }
    }

    // No channel.
    Column {
        objectName: "previewIdle"
        anchors.centerIn: parent
        spacing: UiScale.px(10)
        opacity: root.showsChannel ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 180 } }

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            key: "tv"
            size: UiScale.px(44)
            opacity: 0.3
        }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Selecione um canal para reproduzir."
            size: Typography.size14
            horizontalAlignment: Text.AlignHCenter
        }
    }

    // A channel.
    Item {
        anchors.fill: parent
        opacity: root.showsChannel ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 180 } }

        Rectangle {
            id: box
            objectName: "previewBox"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: Math.min(width / 1.7777777777777777, parent.height)
            radius: UiScale.px(12)
            color: AppPalette.black(1)
            clip: true

            // Holds the surface alone: the player page borrows it and gives it back filling this.
            Item {
                id: surfaceHolder
                anchors.fill: parent
                VideoSurface {
                    id: surface
                    objectName: "previewSurface"
                    anchors.fill: parent
                    player: root.preview.player
                    fitMode: VideoFit.Cover
                    Component.onCompleted: root.preview.surface = surface
                }
            }

            MouseArea {
                objectName: "previewPictureArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.preview.openFullScreen()
            }

            Rectangle {
                objectName: "previewLoading"
                anchors.fill: parent
                visible: root.preview.loading && !root.preview.failed
                onVisibleChanged: if (visible) console.info(root.log, "spinner shown")
                color: AppPalette.black(1)
                Spinner { anchors.centerIn: parent }
            }

            // A channel that played and dropped: its last frame stays while it is reopened.
            Badge {
                objectName: "previewReconnecting"
                visible: root.preview.reconnecting
                anchors { left: parent.left; top: parent.top; margins: UiScale.px(10) }
                text: "Reconectando…"
            }

            Rectangle {
                objectName: "previewFailed"
                anchors.fill: parent
                visible: root.preview.failed
                onVisibleChanged: if (visible) console.info(root.log, "shown:", unavailableText.text)
                color: AppPalette.black(1)
                MouseArea { anchors.fill: parent } // the failed picture does not open the player

                Column {
                    anchors.centerIn: parent
                    spacing: 0
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        key: "alert"
                        size: UiScale.px(30)
                        colour: AppPalette.error
                    }
                    Item { width: 1; height: UiScale.px(8) }
                    UiText {
                        id: unavailableText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Canal indisponível no momento."
                        size: Typography.size14
                        weight: Typography.semiBold
                    }
                    Item { width: 1; height: UiScale.px(10) }
                    ActionButton {
                        objectName: "previewRetryButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon: "refresh"
                        label: "Tentar de novo"
                        onTapped: root.preview.retry()
                    }
                }
            }

            SegmentedPill {
                objectName: "previewQualityPill"
                visible: !root.preview.failed && root.preview.qualityOptions.count >= 2
                anchors { left: parent.left; bottom: parent.bottom; margins: UiScale.px(10) }
                options: root.preview.qualityOptions
                current: root.preview.streamId
                onChosen: (value) => root.preview.chooseQuality(value)
            }

            FocusTile {
                id: fullScreenButton
                objectName: "previewFullScreenButton"
                visible: !root.preview.failed
                anchors { right: parent.right; bottom: parent.bottom; margins: UiScale.px(10) }
                radius: UiScale.px(8)
                idleFill: AppPalette.black(0.55)
                activeFill: AppPalette.black(0.75)
                borderWidth: UiScale.unscaled(3)
                inset: UiScale.px(7)
                onTapped: root.preview.openFullScreen()

                Item {
                    implicitWidth: UiScale.px(15)
                    implicitHeight: implicitWidth
                    AppIcon {
                        anchors.centerIn: parent
                        key: "maximize"
                        size: UiScale.px(15)
                    }
                }
                AppToolTip {
                    text: "Tela cheia"
                    shown: fullScreenButton.hovered
                    above: true
                }
            }
        }

        GuidePanel {
            objectName: "guidePanel"
            anchors { left: parent.left; right: parent.right; top: box.bottom; topMargin: UiScale.px(10); bottom: parent.bottom }
            scope: root.scope
            streamId: root.preview.streamId
            channelName: root.preview.channelName
            channelLogo: root.preview.channelLogo
        }
    }
}
