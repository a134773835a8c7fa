pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// A one-line search box: `hint` while empty, a clear button while it holds text. Every change of the
// text (typing or clearing) emits `queryEdited` with the new text.
//
// Keyboard: a Tab stop; Escape clears the text, and on an empty field leaves it (the focus moves on);
// Up and Down leave it for what lies that way.
Item {
    id: root

    property alias text: input.text
    property string hint
    readonly property alias inputItem: input
    // The gap a column leaves below the field.
    readonly property real spacingBelow: UiScale.px(10)

    signal queryEdited(string query)

    implicitWidth: UiScale.px(211)
    implicitHeight: input.implicitHeight + 2 * (UiScale.px(9) + frame.border.width)

    function clear() {
        input.text = ""
        root.queryEdited("")
    }

    // "/" and Ctrl+F land here: the field takes the keyboard with its text selected.
    function focusInput() {
        input.forceActiveFocus(Qt.ShortcutFocusReason)
        input.selectAll()
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: UiScale.px(10)
        color: input.activeFocus ? AppPalette.white(0.12) : AppPalette.white(0.05)
        border.width: UiScale.unscaled(2)
        border.color: input.activeFocus ? AppPalette.accent : "transparent"
    }

    TextInput {
        id: input
        anchors { left: parent.left; right: clearButton.visible ? clearButton.left : parent.right; verticalCenter: parent.verticalCenter }
        anchors.leftMargin: UiScale.px(10) + frame.border.width
        anchors.rightMargin: clearButton.visible ? 0 : UiScale.px(10) + frame.border.width
        color: "white"
        font.pointSize: UiScale.pt(Typography.size12)
        selectionColor: AppPalette.withAlpha(AppPalette.accent, 0.4)
        selectedTextColor: "white"
        clip: true
        selectByMouse: true
        cursorDelegate: Rectangle {
            width: UiScale.unscaled(2)
            color: AppPalette.accent
            visible: input.activeFocus && input.cursorVisible
        }
        onTextEdited: root.queryEdited(text)
        activeFocusOnTab: true

        Keys.onPressed: (event) => {
            if (event.modifiers !== Qt.NoModifier)
                return
            if (event.key === Qt.Key_Escape) {
                event.accepted = true
                if (input.text.length > 0)
                    root.clear()
                else if (!FocusNavigator.move(input, Qt.Key_Down))
                    input.focus = false
            } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                event.accepted = FocusNavigator.move(input, event.key)
            }
        }

        UiText {
            anchors.fill: parent
            visible: input.text.length === 0
            text: root.hint
            size: Typography.size12
            color: AppPalette.textMuted
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    TileSurface {
        id: clearButton
        objectName: "searchClear"
        visible: input.text.length > 0
        anchors { right: parent.right; rightMargin: frame.border.width; verticalCenter: parent.verticalCenter }
        width: UiScale.px(28)
        height: Math.max(UiScale.px(20), parent.height - 2 * frame.border.width)
        activeFocusOnTab: false // Escape clears from the keyboard
        onTapped: root.clear()

        AppIcon {
            anchors.centerIn: parent
            key: "x"
            size: UiScale.px(14)
            colour: AppPalette.textMuted
        }
    }
}
