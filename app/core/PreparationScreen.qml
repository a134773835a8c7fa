import QtQuick
import Pelmox

// Shown after every sign-in and start while the three catalogs load, and at start-up while the saved
// account waits for its password from the desktop's keyring (then without a scope: nothing loads yet).
Rectangle {
    id: root
    objectName: "preparationScreen"

    /// The keyring has not answered yet; after a while the user may give up and sign in by hand.
    property bool waitingForAccount: false

    signal ready

    gradient: AppPalette.pageGradient

    CatalogPreparation {
        scope: AppRoot.scope
        onFinished: root.ready()
    }

    Column {
        anchors.centerIn: parent
        spacing: 0

        AssetImage {
            anchors.horizontalCenter: parent.horizontalCenter
            path: "logo.png"
            decodeAtDrawnHeight: true
            height: UiScale.px(64)
            width: height * (implicitWidth > 0 ? implicitWidth / implicitHeight : 3)
        }
        Item { width: 1; height: UiScale.px(28) }
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: UiScale.px(21); height: width
        }
        Item { width: 1; height: UiScale.px(16) }
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Preparando seu catálogo..."
            color: AppPalette.textMuted
            weight: Typography.semiBold
            size: Typography.size14
        }
        Item { width: 1; height: UiScale.px(24); visible: keyringHint.visible }
        Column {
            id: keyringHint
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: UiScale.px(12)
            visible: false

            UiText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Aguardando o chaveiro do sistema liberar sua senha."
                color: AppPalette.textMuted
                size: Typography.size13
            }
            ActionButton {
                objectName: "signInByHandButton"
                anchors.horizontalCenter: parent.horizontalCenter
                label: "Entrar com usuário e senha"
                onTapped: AppRoot.stopRestoring()
            }
        }
    }

    // A keyring prompt may be waiting on another screen; say so after a while and offer a way out.
    Timer {
        running: root.waitingForAccount
        interval: 15000
        onTriggered: keyringHint.visible = true
    }
}
