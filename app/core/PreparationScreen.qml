import QtQuick
import Pelmox

// Shown after every sign-in and start while the three catalogs load.
Rectangle {
    id: root
    objectName: "preparationScreen"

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
            height: UiScale.px(64) // 90.88
            width: height * (implicitWidth > 0 ? implicitWidth / implicitHeight : 3)
        }
        Item { width: 1; height: UiScale.px(28) } // 39.76
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 30; height: 30
        }
        Item { width: 1; height: UiScale.px(16) } // 22.72
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Preparando seu catálogo..."
            color: AppPalette.textMuted
            weight: Typography.semiBold
            size: Typography.size14
        }
    }
}
