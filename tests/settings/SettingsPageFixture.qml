import QtQuick
import Pelmox

DesignCanvas {
    Rectangle {
        anchors.fill: parent
        gradient: AppPalette.pageGradient
        SettingsPage {
            objectName: "page"
            anchors.fill: parent
            scope: AppRoot.scope
            visibleSection: true
        }
    }
}
