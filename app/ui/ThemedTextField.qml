pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pelmox

// The theme's text field: filled, rounded 12, a hairline outline that turns into a 2 px accent one
// while focused, hint text in the hint colour.
T.TextField {
    id: root

    implicitWidth: UiScale.px(211)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding, placeholder.implicitHeight + topPadding + bottomPadding)
    leftPadding: UiScale.px(12)
    rightPadding: UiScale.px(12)
    topPadding: UiScale.px(10)
    bottomPadding: UiScale.px(10)

    color: "white"
    font.pointSize: UiScale.pt(Typography.size12)
    selectionColor: AppPalette.withAlpha(AppPalette.accent, 0.4)
    selectedTextColor: "white"
    placeholderTextColor: AppPalette.inputHint
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    cursorDelegate: Rectangle {
        width: UiScale.unscaled(2)
        color: AppPalette.accent
        visible: root.activeFocus && root.cursorVisible
    }

    UiText {
        id: placeholder
        x: root.leftPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height
        verticalAlignment: Text.AlignVCenter
        visible: root.length === 0 && root.preeditText.length === 0
        text: root.placeholderText
        color: root.placeholderTextColor
        size: Typography.size12
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: UiScale.unscaled(12)
        color: AppPalette.inputFill
        border.width: UiScale.unscaled(root.activeFocus ? 2 : 1)
        border.color: root.activeFocus ? AppPalette.accent : AppPalette.white(0.10)
    }
}
