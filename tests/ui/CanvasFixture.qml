import QtQuick
import Pelmox

DesignCanvas {
    id: canvas
    objectName: "canvas"

    Rectangle {
        objectName: "probe"
        x: 100; y: 50; width: 300; height: 200
        color: AppPalette.surface
    }
    UiText {
        objectName: "label"
        x: 100; y: 300
        text: "Tamanho igual em toda janela"
        size: Typography.size12
    }
}
