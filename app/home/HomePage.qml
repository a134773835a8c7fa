pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// "Início": the hero banner, the streaming row, "Continue Assistindo" and the ten newest movies and
// series. Its rules live in HomeController.
Item {
    id: root
    objectName: "homePage"

    required property ShellContext context
    property bool visibleSection: false
    readonly property alias controller: home

    HomeController {
        id: home
        scope: root.context.scope
    }

    onVisibleSectionChanged: if (visibleSection) root.showAgain()
    Component.onCompleted: if (visibleSection) home.start()

    function showAgain() {
        home.start()
        home.refreshContinue()
    }

    LoadStateView {
        objectName: "homeLoadState"
        anchors.fill: parent
        visible: !home.loaded
        loading: home.error.length === 0
        message: home.error
        canRetry: home.error.length > 0
        onRetryRequested: home.load()
    }

    Flickable {
        id: page
        objectName: "homeScroll"
        anchors.fill: parent
        visible: home.loaded
        contentWidth: width
        contentHeight: column.height + UiScale.px(24)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: ThemedScrollBar { }

        Column {
            id: column
            width: page.width
            spacing: UiScale.px(20)

            HeroBanner {
                width: column.width
                home: home
                visible: home.heroes.count > 0
                onOpenRequested: (index) => root.openTitle(home.heroItem(index))
            }

            StreamingChoiceRow {
                width: column.width
                home: home
                onProviderChosen: (key) => root.openProvider(key)
            }

            HomeSection {
                objectName: "continueSection"
                width: column.width
                visible: home.continueCards.count > 0
                title: "Continue Assistindo"
                icon: "clock"
                iconColour: AppPalette.accent
                railHeight: UiScale.px(160)
                model: home.continueCards
                delegate: ContinueCard {
                    required property int index
                    required title
                    required property string cover
                    required remaining
                    required progress
                    objectName: "continueCard:" + index
                    coverUrl: cover
                    onTapped: root.resume(index)
                }
            }

            HomeSection {
                objectName: "recentMoviesSection"
                width: column.width
                visible: home.recentMovies.count > 0
                title: "Filmes Adicionados"
                icon: "movie-on"
                iconColour: AppPalette.rating
                railHeight: UiScale.px(157)
                model: home.recentMovies
                delegate: RankedCard {
                    required property int index
                    required property string cover
                    required property string shortTitle
                    objectName: "recentMovie:" + index
                    rank: index + 1
                    coverUrl: cover
                    title: shortTitle
                    onTapped: root.openTitle(home.recentMovies.item(index))
                }
            }

            HomeSection {
                objectName: "recentSeriesSection"
                width: column.width
                visible: home.recentSeries.count > 0
                title: "Séries Adicionadas"
                icon: "series-on"
                iconColour: AppPalette.rating
                railHeight: UiScale.px(157)
                model: home.recentSeries
                delegate: RankedCard {
                    required property int index
                    required property string cover
                    required property string shortTitle
                    objectName: "recentSeries:" + index
                    rank: index + 1
                    coverUrl: cover
                    title: shortTitle
                    onTapped: root.openTitle(home.recentSeries.item(index))
                }
            }
        }
    }

    function openTitle(item) {
        TitleOpening.openTitle(root, item, false, function () { home.refreshContinue() })
    }

    function resume(row) {
        TitleOpening.play(root, home.continueRequest(row), function () { home.refreshContinue() })
    }

    function openProvider(key) {
        const stack = Navigation.stackOf(root)
        if (stack)
            stack.push(Qt.resolvedUrl("ProviderPage.qml"), { providerKey: key, home: home, context: root.context })
    }
}
