pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// "Escolha seu Streaming": one tile per streaming service, each opening the service's page.
Column {
    id: root
    objectName: "streamingRow"

    required property HomeController home
    signal providerChosen(string providerKey)

    spacing: UiScale.px(8)

    Row {
        x: UiScale.px(30)
        spacing: UiScale.px(8)
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            key: "movie"
            size: UiScale.px(18)
            colour: "white"
        }
        UiText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Escolha seu Streaming"
            size: Typography.size18
            weight: Typography.extraBold
        }
    }

    Row {
        id: tiles
        x: UiScale.px(30)
        width: root.width - 2 * x
        spacing: UiScale.px(8)
        readonly property real tileWidth: (width - 7 * spacing) / 8

        Repeater {
            model: root.home.providers
            delegate: FocusTile {
                id: tile
                required property string providerKey
                required property string label
                required property string logo
                required property color colour
                required property real logoWidth
                required property real logoHeight
                objectName: "provider:" + providerKey
                Accessible.name: label
                width: tiles.tileWidth
                height: UiScale.px(61.77)
                radius: UiScale.px(10)
                borderWidth: UiScale.unscaled(3)
                idleFill: colour
                activeFill: colour
                onTapped: root.providerChosen(providerKey)

                Item {
                    AssetImage {
                        anchors.centerIn: parent
                        width: Math.min(tile.logoWidth, parent.width)
                        height: tile.logoHeight
                        path: tile.logo
                        decodeAtDrawnSize: true
                    }
                }
            }
        }
    }
}
