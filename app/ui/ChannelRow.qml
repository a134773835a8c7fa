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
    readonly property real spacingBelow: UiScale.px(5)

    signal tapped()
    signal doubleTapped()
    signal favouriteToggled()

    implicitWidth: UiScale.px(282)
    implicitHeight: row.implicitHeight

    FocusTile {
        id: row
        objectName: "channelTile"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: heart.left; rightMargin: UiScale.px(6) }
        radius: UiScale.px(10)
        idleFill: AppPalette.white(0.05)
        activeFill: AppPalette.white(0.09)
        borderWidth: UiScale.unscaled(2)
        insetLeft: UiScale.px(10)
        insetRight: UiScale.px(10)
        insetTop: UiScale.px(1)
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
                width: UiScale.px(29)
                height: width
                anchors.verticalCenter: parent.verticalCenter

                RectangularGlow {
                    anchors.fill: logoTile
                    // The shadow, blurred and offset as the design states them, unscaled.
                    anchors.topMargin: UiScale.unscaled(2)
                    anchors.bottomMargin: -UiScale.unscaled(2)
                    glowRadius: UiScale.unscaled(10)
                    spread: 0
                    cornerRadius: logoTile.radius + glowRadius
                    color: AppPalette.black(0.35)
                }
                GradientBox {
                    id: logoTile
                    anchors.fill: parent
                    colours: AppPalette.tileGradient
                    radius: UiScale.px(7)
                    borderWidth: UiScale.unscaled(1)
                    borderColour: AppPalette.white(0.10)
                }
                CoverImage {
                    anchors.fill: parent
                    url: root.logoUrl
                    contain: true
                    inset: UiScale.px(1.4)
                    radius: logoTile.radius
                    decodeWidth: 128
                }
            }
            EmojiText {
                id: nameText
                anchors { left: logo.right; leftMargin: UiScale.px(10); right: parent.right; verticalCenter: parent.verticalCenter }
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
        width: UiScale.px(40)
        activeFocusOnTab: root.tabStops
        radius: UiScale.px(10)
        idleFill: AppPalette.white(0.05)
        borderWidth: UiScale.unscaled(2)
        onTapped: root.favouriteToggled()

        Item {
            AppIcon {
                anchors.centerIn: parent
                key: root.favourite ? "heart-on" : "heart-vazado"
                size: UiScale.px(18)
                colour: root.favourite ? AppPalette.accent : "white"
            }
        }
    }
}
