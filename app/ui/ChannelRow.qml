import QtQuick
import Qt5Compat.GraphicalEffects
import Pelmox

// A channel of the live list: logo tile, name and, beside the row, the favourite heart tile.
// `tapped` on a click, `doubleTapped` on a quick second click, `favouriteToggled` from the heart.
Item {
    id: root

    property string name
    property string logoUrl
    property bool favourite: false
    property bool selected: false
    // False in a list that takes the keyboard itself (one Tab stop for the list, not two per row).
    property bool tabStops: true
    // The gap a list leaves below each row.
    readonly property real spacingBelow: UiScale.px(5) // 7.1

    signal tapped()
    signal doubleTapped()
    signal favouriteToggled()

    implicitWidth: 400
    implicitHeight: row.implicitHeight

    FocusTile {
        id: row
        objectName: "channelTile"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: heart.left; rightMargin: UiScale.px(6) } // 8.52
        radius: 10
        idleFill: AppPalette.white(0.05)
        activeFill: AppPalette.white(0.09)
        borderWidth: 2
        insetLeft: UiScale.px(10) // 14.2
        insetRight: UiScale.px(10)
        insetTop: UiScale.px(1) // 1.42
        insetBottom: UiScale.px(1)
        selected: root.selected
        activeFocusOnTab: root.tabStops
        gradient: root.selected ? AppPalette.selectedGradient : null
        activeBorderColour: root.selected ? "white" : AppPalette.accent
        onTapped: root.tapped()
        onDoubleTapped: root.doubleTapped()

        Item {
            implicitWidth: logo.width + UiScale.px(10) + nameText.implicitWidth
            implicitHeight: logo.height

            Item {
                id: logo
                width: UiScale.px(29) // 41.18
                height: width
                anchors.verticalCenter: parent.verticalCenter

                RectangularGlow {
                    anchors.fill: logoTile
                    anchors.topMargin: 2
                    anchors.bottomMargin: -2
                    glowRadius: 10
                    spread: 0
                    cornerRadius: logoTile.radius + glowRadius
                    color: AppPalette.black(0.35)
                }
                GradientBox {
                    id: logoTile
                    anchors.fill: parent
                    colours: AppPalette.tileGradient
                    radius: UiScale.px(7) // 9.94
                    borderWidth: 1
                    borderColour: AppPalette.white(0.10)
                }
                CoverImage {
                    anchors.fill: parent
                    url: root.logoUrl
                    contain: true
                    inset: UiScale.px(1.4) // 1.99
                    radius: logoTile.radius
                    decodeWidth: 128
                }
            }
            EmojiText {
                id: nameText
                anchors { left: logo.right; leftMargin: UiScale.px(10); right: parent.right; verticalCenter: parent.verticalCenter } // 14.2
                plainText: root.name
                size: Typography.size11
                weight: Typography.medium
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
    }

    FocusTile {
        id: heart
        objectName: "heartTile"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: UiScale.px(40) // 56.8
        activeFocusOnTab: root.tabStops
        radius: 10
        idleFill: AppPalette.white(0.05)
        borderWidth: 2
        onTapped: root.favouriteToggled()

        Item {
            AppIcon {
                anchors.centerIn: parent
                key: root.favourite ? "heart-on" : "heart-vazado"
                size: UiScale.px(18) // 25.56
                colour: root.favourite ? AppPalette.accent : "white"
            }
        }
    }
}
