import QtQuick
import Pelmox

// Stands in for a section whose screen is still being built (the home page).
Item {
    id: root

    required property int section
    property bool visibleSection: false
    readonly property var titles: ["Início", "Canais", "Filmes", "Séries", "Configurações"]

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
    }
}
