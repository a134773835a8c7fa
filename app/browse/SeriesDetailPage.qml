pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// The series page: the header of the movie page (with the season count), the season chips and the
// episode cards of the season shown. Its state lives in SeriesDetailController.
EscapeCloses {
    id: root
    objectName: "seriesDetailPage"

    required property var item
    required property ShellContext context
    readonly property alias controller: series

    // What runs when the page closes (openTitle's caller); a similar title that takes this page's
    // place takes them over, so the caller hears when the last page of the chain closes.
    property var closeHandlers: []
    property bool handedOver: false
    T.StackView.onRemoved: {
        console.info(TitleOpening.log, "page closed:", root.objectName)
        if (root.handedOver)
            return
        for (const handler of root.closeHandlers)
            handler()
    }

    SeriesDetailController {
        id: series
        scope: root.context.scope
        item: root.item
    }
    Connections {
        target: series.navigator
        function onRailResetRequested() { episodeRail.list.positionViewAtBeginning() }
    }
    Component.onCompleted: series.start()

    Rectangle {
        anchors.fill: parent
        gradient: AppPalette.pageGradient
    }

    LoadStateView {
        anchors.fill: parent
        visible: !series.episodesKnown && series.error.length === 0
        loading: true
    }

    HeroBackdrop {
        id: backdrop
        anchors.fill: parent
        visible: series.episodesKnown || series.error.length > 0
        url: series.backdrop

        ScrollOrFitColumn {
            anchors.fill: parent
            scrollable: false
            topPadding: backdrop.backButton.y + backdrop.backButton.height + UiScale.px(16)
            bottomPadding: UiScale.px(16)
            leftPadding: UiScale.px(24)
            rightPadding: UiScale.px(24)

            header: Item {
                id: header
                implicitHeight: Math.max(poster.implicitHeight, info.implicitHeight)

                DetailPoster {
                    id: poster
                    url: series.poster
                }
                Column {
                    id: info
                    x: poster.width + poster.spacingRight
                    width: header.width - poster.width - poster.spacingRight
                    spacing: UiScale.px(10)

                    DetailTitle {
                        objectName: "detailTitle"
                        width: parent.width
                        text: series.title
                    }
                    Flow {
                        width: parent.width
                        spacing: UiScale.px(18)
                        Repeater {
                            model: series.facts
                            delegate: InfoChip {
                                required icon
                                required text
                                required property bool rating
                                objectName: "fact:" + text
                                iconColour: rating ? AppPalette.rating : AppPalette.textMuted
                                textColour: rating ? AppPalette.rating : "white"
                            }
                        }
                    }
                    DetailSynopsis {
                        visible: series.plot.length > 0
                        text: series.plot
                    }
                    Flow {
                        width: parent.width
                        spacing: UiScale.px(10)
                        DetailActionButton {
                            objectName: "playButton"
                            visible: series.playLabel.length > 0
                            icon: "play"
                            label: series.playLabel
                            primary: true
                            onTapped: root.play(series.playTargetRequest())
                        }
                        DetailActionButton {
                            objectName: "favouriteButton"
                            icon: series.favourite ? "heart-on" : "heart-vazado"
                            label: series.favourite ? "Favorito" : "Favoritar"
                            highlighted: series.favourite
                            onTapped: series.toggleFavourite()
                        }
                    }
                }
            }

            footer: Item {
                implicitHeight: series.error.length > 0 ? errorText.implicitHeight
                                : !series.episodesKnown ? UiScale.px(46)
                                : seasonRail.height + UiScale.px(12) + episodeRail.height

                UiText {
                    id: errorText
                    objectName: "episodesError"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: series.error.length > 0
                    text: series.error
                    size: UiScale.px(16)
                    color: AppPalette.errorText
                }
                Spinner {
                    anchors.centerIn: parent
                    visible: !series.episodesKnown && series.error.length === 0
                }

                HorizontalRail {
                    id: seasonRail
                    objectName: "seasonRail"
                    visible: series.episodesKnown && series.navigator.seasons.count > 0
                    width: Math.max(0, parent.width) // never negative while the page is still laid out
                    height: visible ? UiScale.px(46) : 0
                    model: series.navigator.seasons
                    spacing: UiScale.px(6)
                    delegate: TileSurface {
                        id: chip
                        required property int season
                        required property bool chosen
                        objectName: "season:" + season
                        width: chipText.implicitWidth + 2 * UiScale.px(12)
                        height: ListView.view.height
                        onTapped: series.selectSeason(season)

                        FocusRing { shown: chip.keyboardFocused }
                        UiText {
                            id: chipText
                            anchors.centerIn: parent
                            text: "Temporada " + chip.season
                            size: UiScale.px(16)
                            weight: Typography.semiBold
                            color: chip.chosen || chip.hovered ? "white" : AppPalette.white(0.85)
                            Behavior on color { ColorAnimation { duration: 150 } }
                        }
                        Rectangle {
                            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: UiScale.px(4) }
                            width: chipText.implicitWidth
                            height: UiScale.unscaled(3)
                            radius: height / 2
                            color: AppPalette.accent
                            opacity: chip.chosen ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 150 } }
                        }
                    }
                }

                HorizontalRail {
                    id: episodeRail
                    objectName: "episodeRail"
                    visible: series.episodesKnown
                    anchors { top: seasonRail.bottom; topMargin: UiScale.px(12) }
                    width: Math.max(0, parent.width) // never negative while the page is still laid out
                    height: UiScale.px(112.1)
                    model: series.navigator.cards
                    spacing: UiScale.px(10)
                    delegate: EpisodeCard {
                        required property string episodeId
                        required still
                        required number
                        required title
                        required duration
                        required playing
                        required progress
                        objectName: "episode:" + episodeId
                        width: UiScale.px(196)
                        height: ListView.view.height
                        seriesCover: series.poster
                        onTapped: root.play(series.episodeRequest(episodeId))
                    }
                }
            }
        }
    }

    function play(request) {
        // The page stays visible under the player, so it takes the keys back itself.
        TitleOpening.play(root, request, function () { series.loadProgress(true); root.forceActiveFocus() })
    }
}
