import QtQuick
import QtQuick.Templates as T
import Pelmox

// Stands in for a section whose screen is still being built. Until the live TV screen and the
// browsers exist, the channel, movie and series sections offer a TEMPORARY button that plays the first
// item of the catalog, so the player can be used from the program.
Item {
    id: root

    required property int section
    property bool visibleSection: false
    readonly property var titles: ["Início", "Canais", "Filmes", "Séries", "Configurações"]
    readonly property var playLabels: ["", "Assistir o primeiro canal", "Assistir o primeiro filme",
                                       "Assistir o primeiro episódio", ""]
    property string failure

    PlaceholderPlayback {
        id: playback
        scope: AppRoot.scope
        onRequestReady: (request) => {
            root.failure = ""
            const stack = Navigation.rootStackOf(root)
            if (stack)
                stack.push(Qt.resolvedUrl("qrc:/Pelmox/playback/PlayerScreen.qml"), { request: request },
                           T.StackView.Immediate)
        }
        onFailed: (message) => root.failure = message
    }

    Column {
        anchors.centerIn: parent
        spacing: UiScale.px(8)
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.titles[root.section]
            size: Typography.size25
            weight: Typography.extraBold
        }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Em breve"
            color: AppPalette.textMuted
            size: Typography.size15
        }
        Item { width: 1; height: UiScale.px(10); visible: playButton.visible }
        ActionButton {
            id: playButton
            objectName: "placeholderPlayButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.playLabels[root.section] !== ""
            enabled: !playback.busy
            icon: "play"
            label: root.playLabels[root.section] + " (provisório)"
            onTapped: playback.openFirst(root.section)
        }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.failure !== ""
            text: root.failure
            color: AppPalette.errorText
            size: Typography.size12
        }
    }
}
