import QtQuick
import Pelmox

// The confirmation dialog (open it with Dialogs.showConfirmDialog). Normal: an icon in an accent
// circle, "Cancelar" and "Confirmar"; large: the logo, "Sim" and "Não". `answered(true)` only from the
// confirming button; the barrier, Escape and the other button answer false. Whoever opened it removes
// it after the answer.
ModalDialog {
    id: root

    property string title
    property bool large: false
    property string message
    property string icon: "alert"

    signal answered(bool confirmed)

    function answer(confirmed) {
        if (settle())
            root.answered(confirmed)
    }

    barrierColour: large ? AppPalette.black(0.75) : AppPalette.dialogBarrier
    onDismissed: answer(false)
    Keys.onEscapePressed: (event) => { event.accepted = true; root.answer(false) }

    Rectangle {
        id: panel
        objectName: "dialogPanel"
        anchors.centerIn: parent
        width: root.large ? UiScale.px(420) : UiScale.px(300)
        height: body.implicitHeight + topPadding + bottomPadding
        readonly property real topPadding: root.large ? UiScale.px(28) : UiScale.px(20)
        readonly property real bottomPadding: root.large ? UiScale.px(24) : UiScale.px(20)
        readonly property real sidePadding: root.large ? UiScale.px(26) : UiScale.px(20)
        radius: root.large ? UiScale.px(20) : UiScale.px(14)
        color: root.large ? AppPalette.dialogPanelLarge : AppPalette.dialogPanel
        border.width: UiScale.unscaled(1)
        border.color: root.large ? AppPalette.white(0.10) : AppPalette.white(0.08)
        scale: 0.96 + 0.04 * root.opacity

        // Clicks on the panel stay on the panel.
        MouseArea { anchors.fill: parent }

        Column {
            id: body
            x: panel.sidePadding
            y: panel.topPadding
            width: panel.width - 2 * panel.sidePadding

            // Head
            Item {
                width: parent.width
                height: root.large ? UiScale.px(90) : UiScale.px(42)
                AssetImage {
                    visible: root.large
                    anchors.centerIn: parent
                    width: UiScale.px(132)
                    height: UiScale.px(90)
                    path: "logo.png"
                    decodeAtDrawnSize: true
                }
                Rectangle {
                    visible: !root.large
                    anchors.centerIn: parent
                    width: UiScale.px(42)
                    height: width
                    radius: width / 2
                    color: AppPalette.withAlpha(AppPalette.accent, 0.15)
                    border.width: UiScale.unscaled(1)
                    border.color: AppPalette.withAlpha(AppPalette.accent, 0.30)
                    AppIcon {
                        anchors.centerIn: parent
                        key: root.icon
                        size: UiScale.px(22)
                        colour: AppPalette.accent
                    }
                }
            }
            Item { width: 1; height: root.large ? UiScale.px(14) : UiScale.px(12) }
            UiText {
                width: parent.width
                text: root.title
                size: root.large ? UiScale.px(21) : Typography.size15
                weight: root.large ? Typography.extraBold : Typography.bold
                font.letterSpacing: root.large ? -0.3 : 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { visible: root.message.length > 0; width: 1; height: root.large ? UiScale.px(8) : UiScale.px(4) }
            UiText {
                visible: root.message.length > 0
                width: parent.width
                text: root.message
                size: root.large ? Typography.size14 : Typography.size12
                lineHeightFactor: 1.4
                color: root.large ? AppPalette.white(0.62) : AppPalette.white(0.70)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: root.large ? UiScale.px(24) : UiScale.px(16) }
            Row {
                width: parent.width
                spacing: root.large ? UiScale.px(10) : UiScale.px(8)

                DialogButton {
                    objectName: root.large ? "yesButton" : "cancelButton"
                    width: (parent.width - parent.spacing) / 2
                    label: root.large ? "Sim" : "Cancelar"
                    onTapped: root.answer(root.large)
                }
                DialogButton {
                    objectName: root.large ? "noButton" : "confirmButton"
                    width: (parent.width - parent.spacing) / 2
                    label: root.large ? "Não" : "Confirmar"
                    primary: !root.large
                    onTapped: root.answer(!root.large)
                }
            }
        }
    }
}
