import QtQuick
import Pelmox

DesignCanvas {
    id: canvas

    property int editCount: 0
    property string lastEdit: ""

    Column {
        x: 40
        y: 40
        width: 400
        spacing: 20

        PinField {
            objectName: "current"
            width: parent.width
            label: "PIN atual"
            hint: "Digite o PIN atual"
            onEdited: (text) => { canvas.editCount += 1; canvas.lastEdit = text }
        }
        PinField {
            objectName: "other"
            width: parent.width
            label: "Novo PIN"
            hint: "4 dígitos"
        }
    }
}
