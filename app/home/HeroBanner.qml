pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// The rotating banner of the newest titles: backdrop on the right fading into the page, title logo or
// title, facts, plot and the two buttons on the left, one dot per title at the bottom. Every 9 s it
// moves on (after fetching what the next title shows), cross-fading over 450 ms.
Item {
    id: root
    objectName: "heroBanner"

    required property HomeController home
    signal openRequested(int index)

    height: UiScale.px(320)
    // The page's gradient where the banner ends, so the backdrop melts into it.
    // True while one of the buttons holds the keyboard's focus.
    property bool keyboardOnButtons: false
    readonly property color pageColour: Qt.tint(AppPalette.backgroundTop, AppPalette.withAlpha(AppPalette.background, 0.8))

    Repeater {
        model: root.home.heroes
        delegate: Item {
            id: slide
            required property int index
            required property string title
            required property bool series
            required property string backdrop
            required property string logo
            required property string duration
            required property string rating
            required property string genre
            required property string plot

            readonly property bool current: index === root.home.heroIndex
            objectName: "heroSlide:" + index
            width: root.width
            height: root.height
            opacity: current ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.InOutQuad } }

            Item {
                id: backdropArea
                x: 0.4 * root.width
                width: root.width - x
                height: root.height
                CoverImage {
                    anchors.fill: parent
                    url: slide.backdrop
                    decodeWidth: 1280
                }
                // Into the page on the left and at the bottom.
                Rectangle {
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    width: parent.width * 0.45
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: root.pageColour }
                        GradientStop { position: 1.0; color: AppPalette.withAlpha(root.pageColour, 0) }
                    }
                }
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: parent.height * 0.4
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: AppPalette.withAlpha(root.pageColour, 0) }
                        GradientStop { position: 1.0; color: root.pageColour }
                    }
                }
            }

            Column {
                id: info
                x: UiScale.px(30)
                width: 0.56 * root.width - x
                // Bottom-aligned, so the buttons keep their place whatever the title's height.
                anchors.bottom: parent.bottom
                anchors.bottomMargin: UiScale.px(44)
                spacing: UiScale.px(12)

                readonly property real logoMaxWidth: Math.min(UiScale.px(560), root.width / 2)

                Item {
                    width: info.width
                    height: logoPicture.visible ? logoPicture.height : titleText.height

                    CoverPicture {
                        id: logoPicture
                        objectName: "heroLogo"
                        visible: slide.logo.length > 0 && status !== CoverPicture.Error && status !== CoverPicture.Null
                        source: slide.logo
                        decodeWidth: 800
                        contain: true
                        height: UiScale.px(80)
                        width: pictureSize.width > 0 && pictureSize.height > 0
                               ? Math.min(info.logoMaxWidth, height * pictureSize.width / pictureSize.height)
                               : info.logoMaxWidth
                    }
                    UiText {
                        id: titleText
                        objectName: "heroTitle"
                        visible: !logoPicture.visible
                        width: info.width
                        text: slide.title
                        size: UiScale.px(30)
                        weight: 900
                        font.letterSpacing: -0.5
                        lineHeightFactor: 1.1
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                }

                Row {
                    spacing: UiScale.px(14)
                    HeroFact { icon: slide.series ? "tv" : "movie"; text: slide.series ? "Série" : "Filme" }
                    HeroFact { icon: "clock"; text: slide.duration; visible: slide.duration.length > 0 }
                    HeroFact {
                        icon: "star"; text: slide.rating; visible: slide.rating.length > 0
                        iconColour: AppPalette.rating; iconOpacity: 1
                    }
                    HeroFact { icon: "tag"; text: slide.genre; visible: slide.genre.length > 0 }
                }

                UiText {
                    width: info.width
                    visible: slide.plot.length > 0
                    text: slide.plot
                    size: Typography.size13
                    color: AppPalette.textMuted
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }

                Row {
                    spacing: UiScale.px(10)
                    topPadding: UiScale.px(4)
                    ActionButton {
                        objectName: "heroPlay:" + slide.index
                        onActiveFocusChanged: root.keyboardOnButtons = activeFocus
                        icon: "play"
                        label: "Assistir"
                        primary: true
                        enabled: slide.current
                        onTapped: root.openRequested(slide.index)
                    }
                    ActionButton {
                        objectName: "heroInfo:" + slide.index
                        onActiveFocusChanged: root.keyboardOnButtons = activeFocus
                        icon: "tag"
                        label: "Informações"
                        enabled: slide.current
                        onTapped: root.openRequested(slide.index)
                    }
                }
            }
        }
    }

    Row {
        objectName: "heroDots"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: UiScale.px(10) }
        spacing: UiScale.px(6)
        Repeater {
            model: root.home.heroes.count
            delegate: Rectangle {
                id: dot
                required property int index
                objectName: "heroDot:" + index
                width: UiScale.px(7)
                height: width
                radius: width / 2
                color: index === root.home.heroIndex ? "white" : AppPalette.white(0.35)
                TapHandler {
                    onTapped: {
                        rotationTimer.restart()
                        root.home.moveHero(dot.index)
                    }
                }
            }
        }
    }

    Timer {
        id: rotationTimer
        interval: 9000
        repeat: true
        // Held while a hero button has the keyboard: the next title would take the focus away.
        running: root.visible && root.home.heroes.count > 1 && !root.keyboardOnButtons
        onTriggered: root.home.moveHero((root.home.heroIndex + 1) % root.home.heroes.count)
    }
}
