import QtQuick
import Pelmox

DesignCanvas {
    id: canvas

    property bool answered: false
    property var answer: undefined

    function ask() {
        answered = false
        Dialogs.requestPin(page).then((pin) => { canvas.answer = pin; canvas.answered = true })
    }

    Rectangle {
        id: page
        objectName: "page"
        anchors.fill: parent
        gradient: AppPalette.pageGradient
    }
}
