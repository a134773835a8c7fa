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
        // A category screen: the lock asks it for the PIN through its prompt.
        sourceComponent: Item {
            id: categoryScreen
            objectName: "screen"
            property PinPrompt prompt: PinPrompt { }
            PinAnswering {
                prompt: categoryScreen.prompt
                context: categoryScreen
            }
        }
    }
}
