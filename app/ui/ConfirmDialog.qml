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
        width: root.large ? UiScale.px(420) : UiScale.px(300) // 596.4 or 426
        height: body.implicitHeight + topPadding + bottomPadding
        readonly property real topPadding: root.large ? UiScale.px(28) : UiScale.px(20) // 39.76 or 28.4
        readonly property real bottomPadding: root.large ? UiScale.px(24) : UiScale.px(20) // 34.08 or 28.4
        readonly property real sidePadding: root.large ? UiScale.px(26) : UiScale.px(20) // 36.92 or 28.4
        radius: root.large ? UiScale.px(20) : UiScale.px(14) // 28.4 or 19.88
        color: root.large ? AppPalette.dialogPanelLarge : AppPalette.dialogPanel
        border.width: 1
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
                height: root.large ? UiScale.px(90) : UiScale.px(42) // 127.8 or 59.64
                AssetImage {
                    visible: root.large
                    anchors.centerIn: parent
                    width: UiScale.px(132) // 187.44
                    height: UiScale.px(90) // 127.8
                    path: "logo.png"
                    decodeAtDrawnSize: true
                }
                Rectangle {
                    visible: !root.large
                    anchors.centerIn: parent
                    width: UiScale.px(42) // 59.64
                    height: width
                    radius: width / 2
                    color: AppPalette.withAlpha(AppPalette.accent, 0.15)
                    border.width: 1
                    border.color: AppPalette.withAlpha(AppPalette.accent, 0.30)
                    AppIcon {
                        anchors.centerIn: parent
                        key: root.icon
                        size: UiScale.px(22) // 31.24
                        colour: AppPalette.accent
                    }
                }
            }
            Item { width: 1; height: root.large ? UiScale.px(14) : UiScale.px(12) } // 19.88 or 17.04
            UiText {
                width: parent.width
                text: root.title
                size: root.large ? UiScale.px(21) : Typography.size15 // 29.82 or 21.3
                weight: root.large ? Typography.extraBold : Typography.bold
                font.letterSpacing: root.large ? -0.3 : 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item {
                visible: root.message.length > 0
                width: 1
                height: root.large ? UiScale.px(8) : UiScale.px(4) // 11.36 or 5.68
            }
            UiText {
                visible: root.message.length > 0
                width: parent.width
                text: root.message
                size: root.large ? Typography.size14 : Typography.size12 // 19.88 or 17.04
                lineHeightFactor: 1.4
                color: root.large ? AppPalette.white(0.62) : AppPalette.white(0.70)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: root.large ? UiScale.px(24) : UiScale.px(16) } // 34.08 or 22.72
            Row {
                width: parent.width
                spacing: root.large ? UiScale.px(10) : UiScale.px(8) // 14.2 or 11.36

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
