pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// The modal PIN dialog (open it with Dialogs.requestPin). Four boxes show a dot per typed digit, never
// the digit. A wrong PIN turns the boxes red, shakes them and clears them 650 ms later; there is no
// limit on attempts. `answered(pin)` carries the correct PIN, or null when the dialog was closed any
// other way. Whoever opened it removes it after the answer.
ModalDialog {
    id: root

    property string entry: ""
    property bool error: false
    readonly property bool canSubmit: entry.length === 4 && !error

    signal answered(var pin)

    function answer(pin) {
        if (!settle())
            return
        resetTimer.stop()
        root.answered(pin)
    }

    barrierColour: AppPalette.black(0.85)
    entranceDuration: 140
    onDismissed: answer(null)

    function typeDigit(digit) {
        if (!error && entry.length < 4)
            entry += digit
    }

    function eraseDigit() {
        if (!error && entry.length > 0)
            entry = entry.slice(0, -1)
    }

    function submit() {
        if (!canSubmit)
            return
        if (ParentalLock.isPinCorrect(entry)) {
            answer(entry)
            return
        }
        error = true
        shake.restart()
        resetTimer.restart()
    }

    // Modal: every key stops here; only these four kinds act.
    Keys.onPressed: (event) => {
        event.accepted = true
        if (/^\d$/.test(event.text))
            root.typeDigit(event.text)
        else if (event.key === Qt.Key_Backspace)
            root.eraseDigit()
        else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            root.submit()
        else if (event.key === Qt.Key_Escape)
            root.answer(null)
    }

    Timer {
        id: resetTimer
        interval: 650
        onTriggered: {
            root.entry = ""
            root.error = false
        }
    }

    // A soft, deep shadow: rounded layers spreading out and down from the panel.
    Repeater {
        model: 8
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * UiScale.px(4)
            x: panel.x - spread
            y: panel.y - spread + UiScale.px(14)
            width: panel.width + 2 * spread
            height: panel.height + 2 * spread
            radius: panel.radius + spread
            color: AppPalette.black(0.07)
            scale: panel.scale
        }
    }

    Rectangle {
        id: panel
        objectName: "pinPanel"
        anchors.centerIn: parent
        width: UiScale.px(330)
        height: head.height + body.implicitHeight + 2 * UiScale.px(22)
        radius: UiScale.px(18)
        color: AppPalette.pinPanel
        border.width: UiScale.unscaled(1)
        border.color: AppPalette.white(0.08)
        scale: 0.96 + 0.04 * root.opacity

        // Clicks on the panel stay on the panel.
        MouseArea { anchors.fill: parent }

        Item {
            id: head
            width: parent.width
            height: UiScale.px(96)
            clip: true

            GradientBox {
                // Rounded at the top only: the lower corners fall under the flat strip below.
                width: parent.width
                height: parent.height + panel.radius
                colours: AppPalette.primaryGradient
                radius: panel.radius
            }
            AppIcon {
                x: parent.width - width * 0.72
                y: parent.height - height * 0.62
                key: "lock"
                size: UiScale.px(120)
                colour: AppPalette.white(0.16)
                rotation: -14
            }
            Column {
                anchors.left: parent.left
                anchors.leftMargin: UiScale.px(22)
                anchors.verticalCenter: parent.verticalCenter
                spacing: UiScale.px(3)

                UiText {
                    text: "Conteúdo restrito".toUpperCase()
                    size: UiScale.px(11)
                    weight: Typography.bold
                    font.letterSpacing: 1.2
                    color: AppPalette.white(0.85)
                }
                UiText {
                    text: "Digite o PIN"
                    size: UiScale.px(23)
                    weight: Font.Black
                }
            }
        }

        Column {
            id: body
            x: UiScale.px(22)
            y: head.height + UiScale.px(22)
            width: panel.width - 2 * UiScale.px(22)
            spacing: UiScale.px(14)

            Item {
                width: parent.width
                height: boxes.height

                Row {
                    id: boxes
                    objectName: "pinBoxes"
                    property real shakeValue: 0
                    x: (parent.width - width) / 2
                       + Math.sin(shakeValue * Math.PI * 6) * (1 - shakeValue) * UiScale.px(8)
                    spacing: UiScale.px(10)

                    NumberAnimation {
                        id: shake
                        target: boxes
                        property: "shakeValue"
                        from: 0
                        to: 1
                        duration: 450
                    }

                    Repeater {
                        model: 4
                        Rectangle {
                            id: box
                            required property int index
                            readonly property bool filled: index < root.entry.length
                            readonly property bool next: index === root.entry.length
                            objectName: "pinBox" + index
                            width: UiScale.px(42)
                            height: UiScale.px(48)
                            radius: UiScale.px(10)
                            color: root.error ? AppPalette.withAlpha(AppPalette.error, 0.10)
                                 : filled ? AppPalette.white(0.07) : AppPalette.white(0.03)
                            border.width: UiScale.unscaled(root.error || (next && !filled) ? 2 : 1)
                            border.color: root.error ? AppPalette.withAlpha(AppPalette.error, 0.60)
                                        : filled ? AppPalette.white(0.30)
                                        : next ? AppPalette.withAlpha(AppPalette.pinNextBox, 0.70)
                                        : AppPalette.white(0.10)
                            Behavior on color { ColorAnimation { duration: 150 } }
                            Behavior on border.color { ColorAnimation { duration: 150 } }

                            Rectangle {
                                anchors.centerIn: parent
                                width: UiScale.px(9)
                                height: width
                                radius: width / 2
                                color: root.error ? AppPalette.errorText : AppPalette.white(1)
                                scale: box.filled ? 1 : 0
                                Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutBack } }
                            }
                        }
                    }
                }
            }

            UiText {
                objectName: "pinError"
                visible: root.error
                width: parent.width
                text: "PIN incorreto — tente novamente"
                size: UiScale.px(12)
                color: AppPalette.errorText
                horizontalAlignment: Text.AlignHCenter
            }

            Row {
                width: parent.width
                spacing: UiScale.px(10)

                DialogButton {
                    objectName: "cancelButton"
                    width: (parent.width - parent.spacing) / 2
                    label: "Cancelar"
                    onTapped: root.answer(null)
                }
                DialogButton {
                    objectName: "confirmButton"
                    width: (parent.width - parent.spacing) / 2
                    label: "Confirmar"
                    primary: true
                    enabled: root.canSubmit
                    onTapped: root.submit()
                }
            }
        }
    }
}
