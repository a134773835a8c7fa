pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// The episodes of the series being watched, over the lower part of the page: season chips, the
// season's episode cards, and a round close button on the top edge.
Item {
    id: root

    required property PlayerScreenController controller
    property string seriesCover

    implicitHeight: column.implicitHeight + UiScale.px(24) + UiScale.px(22)

    // Clicks on the panel stay on it.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        anchors.fill: parent
        color: AppPalette.black(0.88)
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: UiScale.px(40)
        anchors.rightMargin: UiScale.px(40)
        anchors.topMargin: UiScale.px(24)
        spacing: 0

        HorizontalRail {
            id: seasonRail
            objectName: "seasonRail"
            visible: root.controller.navigator.seasons.count > 0
            width: parent.width
            height: UiScale.px(46)
            spacing: UiScale.px(6)
            model: root.controller.navigator.seasons
            delegate: SeasonChip {
                required season
                required chosen
                height: UiScale.px(46)
                onTapped: root.controller.navigator.chooseSeason(season)
            }
        }
        Item { visible: seasonRail.visible; width: 1; height: UiScale.px(12) }

        Item {
            width: parent.width
            height: UiScale.px(104.2236)

            Repeater {
                // Keyed by the season: a new rail, at its start, for every season shown.
                model: [root.controller.navigator.season]

                HorizontalRail {
                    objectName: "episodeRail"
                    required property var modelData
                    width: parent.width
                    height: parent.height
                    spacing: UiScale.px(10)
                    visible: root.controller.navigator.cards.count > 0
                    model: root.controller.navigator.cards
                    delegate: EpisodeCard {
                        required still
                        required number
                        required title
                        required duration
                        required playing
                        required progress
                        required property int index
                        height: UiScale.px(104.2236)
                        seriesCover: root.seriesCover
                        onTapped: root.controller.chooseEpisodeCard(index)
                    }
                }
            }

            UiText {
                visible: root.controller.navigator.cards.count === 0
                anchors.verticalCenter: parent.verticalCenter
                text: "Nenhum episódio nesta temporada"
                size: Typography.size15
                color: AppPalette.textMuted
            }
        }
    }

    TileSurface {
        id: closeButton
        objectName: "episodePanelClose"
        width: UiScale.px(36)
        height: UiScale.px(36)
        anchors.horizontalCenter: parent.horizontalCenter
        y: -height / 2 - UiScale.px(16)
        onTapped: root.controller.backAction()

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: AppPalette.black(closeButton.hovered ? 0.85 : 0.60)
            border.width: UiScale.unscaled(1)
            border.color: AppPalette.white(1)
        }
        AppIcon {
            anchors.centerIn: parent
            key: "x"
            size: UiScale.px(15)
        }
        AppToolTip {
            text: "Fechar (Esc)"
            shown: closeButton.hovered
            delay: 400
            above: true
        }
    }
}
