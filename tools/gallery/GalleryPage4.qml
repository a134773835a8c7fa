import QtQuick
import Pelmox

// The confirmation dialog, normal and large, each over its own barrier.
Row {
    id: page

    x: UiScale.px(24)
    y: UiScale.px(16)
    spacing: UiScale.px(16)

    Repeater {
        model: [false, true]
        delegate: Rectangle {
            required property bool modelData
            width: modelData ? UiScale.px(560) : UiScale.px(420)
            height: page.parent ? page.parent.height - 2 * UiScale.px(16) : 600
            color: AppPalette.surface
            clip: true

            UiText {
                x: UiScale.px(12); y: UiScale.px(12)
                width: parent.width - 2 * x
                text: "Conteúdo da página atrás do diálogo. ".repeat(30)
                wrapMode: Text.Wrap
                color: AppPalette.textMuted
            }
            ConfirmDialog {
                large: parent.modelData
                title: parent.modelData ? "Deseja sair da conta?" : "Confirmar limpeza"
                message: parent.modelData ? "" : "Deseja remover 3 em andamento? Esta ação não pode ser desfeita."
                icon: parent.modelData ? "alert" : "trash"
                onAnswered: (confirmed) => console.log("resposta:", confirmed)
            }
        }
    }
}
