pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// One PIN input of the settings: the label in upper case over a one-line field that takes digits only,
// at most four, shows each as "•" and the hint while empty, outlined in the accent colour while focused.
// `edited` follows every change the user makes; setting `text` from code (clearing after a save) does
// not send it, so a message that typing should remove survives the clearing.
Column {
    id: root

    property string label
    property string hint
    property alias text: field.text
    readonly property alias inputItem: field

    signal edited(string text)

    spacing: UiScale.px(6)

    UiText {
        objectName: "pinFieldLabel"
        text: root.label.toUpperCase()
        font.family: Typography.monospace
        font.letterSpacing: 0.8
        size: UiScale.px(9)
        color: AppPalette.textMuted
    }

    T.TextField {
        id: field
        objectName: "pinFieldInput"
        width: root.width
        implicitWidth: UiScale.px(160)
        implicitHeight: Math.max(contentHeight, hintText.implicitHeight) + topPadding + bottomPadding
        leftPadding: UiScale.px(12)
        rightPadding: UiScale.px(12)
        topPadding: UiScale.px(9)
        bottomPadding: UiScale.px(9)

        echoMode: TextInput.Password
        passwordCharacter: "•"
        passwordMaskDelay: 0
        maximumLength: 4
        validator: RegularExpressionValidator { regularExpression: /\d{0,4}/ }
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText

        color: AppPalette.white(1)
        font.pointSize: UiScale.pt(UiScale.px(12))
        font.letterSpacing: UiScale.px(2)
        selectionColor: AppPalette.withAlpha(AppPalette.accent, 0.4)
        selectedTextColor: AppPalette.white(1)
        verticalAlignment: TextInput.AlignVCenter
        cursorDelegate: Rectangle {
            width: UiScale.unscaled(2)
            color: AppPalette.accent
            visible: field.activeFocus && field.cursorVisible
        }
        onTextEdited: root.edited(text)

        UiText {
            id: hintText
            objectName: "pinFieldHint"
            x: field.leftPadding
            width: field.width - field.leftPadding - field.rightPadding
            height: field.height
            verticalAlignment: Text.AlignVCenter
            visible: field.length === 0 && field.preeditText.length === 0
            text: root.hint
            size: UiScale.px(12)
            color: AppPalette.inputHint
            elide: Text.ElideRight
        }

        background: Rectangle {
            objectName: "pinFieldFrame"
            radius: UiScale.px(10)
            color: AppPalette.white(0.05)
            border.width: UiScale.unscaled(field.activeFocus ? 2 : 1)
            border.color: field.activeFocus ? AppPalette.accent : AppPalette.white(0.10)
        }
    }
}
