import QtQuick
import Pelmox

// A one-line search box: `hint` while empty, a clear button while it holds text. Every change of the
// text (typing or clearing) emits `queryEdited` with the new text.
Item {
    id: root

    property alias text: input.text
    property string hint
    readonly property alias inputItem: input
    // The gap a column leaves below the field.
    readonly property real spacingBelow: UiScale.px(10) // 14.2

    signal queryEdited(string query)

    implicitWidth: 300
    implicitHeight: input.implicitHeight + 2 * UiScale.px(9) + 4 // 12.78 above and below, inside the 2 px border

    function clear() {
        input.text = ""
        root.queryEdited("")
    }

    Rectangle {
        anchors.fill: parent
        radius: UiScale.px(10) // 14.2
        color: input.activeFocus ? AppPalette.white(0.12) : AppPalette.white(0.05)
        border.width: 2
        border.color: input.activeFocus ? AppPalette.accent : "transparent"
    }

    TextInput {
        id: input
        anchors { left: parent.left; right: clearButton.visible ? clearButton.left : parent.right; verticalCenter: parent.verticalCenter }
        anchors.leftMargin: UiScale.px(10) + 2 // 14.2 inside the border
        anchors.rightMargin: clearButton.visible ? 0 : UiScale.px(10) + 2
        color: "white"
        font.pointSize: UiScale.pt(Typography.size12)
        selectionColor: AppPalette.withAlpha(AppPalette.accent, 0.4)
        selectedTextColor: "white"
        clip: true
        selectByMouse: true
        cursorDelegate: Rectangle {
            width: 2
            color: AppPalette.accent
            visible: input.activeFocus && input.cursorVisible
        }
        onTextEdited: root.queryEdited(text)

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
        anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
        width: UiScale.px(28) // 39.76
        height: Math.max(UiScale.px(20), parent.height - 4) // at least 28.4
        onTapped: root.clear()

        AppIcon {
            anchors.centerIn: parent
            key: "x"
            size: UiScale.px(14) // 19.88
            colour: AppPalette.textMuted
        }
    }
}
