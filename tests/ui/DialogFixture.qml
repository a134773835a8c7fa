import QtQuick
import Pelmox

DesignCanvas {
    id: canvas

    property bool answered: false
    property bool answer: false

    function ask(large) {
        answered = false
        Dialogs.showConfirmDialog(page, "Confirmar limpeza", large, "Deseja remover 3 em andamento?", "trash")
            .then((confirmed) => { canvas.answer = confirmed; canvas.answered = true })
    }

    Item {
        id: page
        objectName: "page"
        anchors.fill: parent
    }
}
