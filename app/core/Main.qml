pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// The root of the window. Signed-out and signed-in screens are temporary stand-ins until the login
// screen and the application shell take their places.
WindowFrame {
    id: root

    Rectangle {
        anchors.fill: parent
        color: "#0B1522"

        Column {
            anchors.centerIn: parent
            spacing: 12

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Pelmox"
                color: "#FFFFFF"
                font.pixelSize: 48
                font.bold: true
            }
            Text {
                objectName: "rootState"
                anchors.horizontalCenter: parent.horizontalCenter
                text: AppRoot.signedIn ? "Conectado como " + AppRoot.username : "Desconectado"
                color: "#A9B6C8"
                font.pixelSize: 20
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "(tela provisória)"
                color: "#5D6B7E"
                font.pixelSize: 14
            }
        }
    }
}
