pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// The movie page: backdrop, poster, title, facts, plot, the play and favourite buttons, and the
// similar titles. Its state lives in MovieDetailController.
EscapeCloses {
    id: root
    objectName: "movieDetailPage"

    required property var item
    required property ShellContext context
    readonly property alias controller: movie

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

    MovieDetailController {
        id: movie
        scope: root.context.scope
        item: root.item
    }
    Component.onCompleted: movie.start()

    Rectangle {
        anchors.fill: parent
        gradient: AppPalette.pageGradient
    }

    LoadStateView {
        anchors.fill: parent
        visible: !movie.detailsKnown
        loading: true
    }

    HeroBackdrop {
        id: backdrop
        anchors.fill: parent
        visible: movie.detailsKnown
        url: movie.backdrop

        ScrollOrFitColumn {
            anchors.fill: parent
            scrollable: true
            topPadding: backdrop.backButton.y + backdrop.backButton.height + UiScale.px(16)
            bottomPadding: UiScale.px(16)
            leftPadding: UiScale.px(24)
            rightPadding: UiScale.px(24)

            header: Item {
                id: header
                implicitHeight: Math.max(poster.implicitHeight, info.implicitHeight)

                DetailPoster {
                    id: poster
                    url: movie.poster
                }
                Column {
                    id: info
                    x: poster.width + poster.spacingRight
                    width: header.width - poster.width - poster.spacingRight
                    spacing: UiScale.px(10)

                    DetailTitle {
                        objectName: "detailTitle"
                        width: parent.width
                        text: movie.title
                    }
                    Flow {
                        width: parent.width
                        spacing: UiScale.px(18)
                        Repeater {
                            model: movie.facts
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
                        visible: movie.plot.length > 0
                        text: movie.plot
                    }
                    Flow {
                        width: parent.width
                        spacing: UiScale.px(10)
                        DetailActionButton {
                            objectName: "continueButton"
                            visible: movie.hasProgress
                            icon: "play"
                            label: movie.continueLabel
                            primary: true
                            onTapped: root.play(movie.resumeSeconds)
                        }
                        DetailActionButton {
                            objectName: "watchButton"
                            icon: "play"
                            label: movie.watchLabel
                            primary: !movie.hasProgress
                            onTapped: root.play(0)
                        }
                        DetailActionButton {
                            objectName: "favouriteButton"
                            icon: movie.favourite ? "heart-on" : "heart-vazado"
                            label: movie.favourite ? "Favorito" : "Favoritar"
                            highlighted: movie.favourite
                            onTapped: movie.toggleFavourite()
                        }
                    }
                }
            }

            footer: Item {
                implicitHeight: movie.similar.count > 0 ? similarHeading.implicitHeight + UiScale.px(8) + rail.height : 0
                visible: movie.similar.count > 0

                UiText {
                    id: similarHeading
                    text: "Semelhantes"
                    size: Typography.size18
                    weight: Typography.extraBold
                }
                HorizontalRail {
                    id: rail
                    objectName: "similarRail"
                    anchors { top: similarHeading.bottom; topMargin: UiScale.px(8) }
                    width: Math.max(0, parent.width) // never negative while the page is still laid out
                    height: UiScale.px(221.82)
                    model: movie.similar
                    spacing: UiScale.px(10)
                    delegate: PosterCard {
                        required property int index
                        required property string cover
                        required property string shortTitle
                        objectName: "similar:" + index
                        width: UiScale.px(122)
                        title: shortTitle
                        coverUrl: cover
                        onTapped: TitleOpening.openTitle(root, movie.similar.item(index), true)
                    }
                }
            }
        }
    }

    function play(start) {
        // The page stays visible under the player, so it takes the keys back itself.
        TitleOpening.play(root, movie.playRequest(start), function () { movie.reloadProgress(); root.forceActiveFocus() })
    }
}
