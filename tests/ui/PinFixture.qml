import QtQuick
import Pelmox

DesignCanvas {
    id: canvas

    property bool answered: false
    property var answer: undefined
    // The category a choice went through to, "" while none did.
    property string selected: ""

    function ask() {
        answered = false
        Dialogs.requestPin(page).then((pin) => { canvas.answer = pin; canvas.answered = true })
    }

    function choose(name, alreadySelected) {
        ParentalLock.chooseCategory(screen.item, name, alreadySelected, () => { canvas.selected = name })
    }

    // The category screen goes away (the user left it) while its PIN dialog is open.
    function dropScreen() { screen.active = false }

    Rectangle {
        id: page
        objectName: "page"
        anchors.fill: parent
        gradient: AppPalette.pageGradient
    }

    Loader {
        id: screen
        anchors.fill: parent
        sourceComponent: Item { objectName: "screen" }
    }
}
