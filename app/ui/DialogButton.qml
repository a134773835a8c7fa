import QtQuick
import Pelmox

// A dialog button: primary (the blue gradient, bold white label) or secondary (translucent with a
// hairline border). `tapped` runs its action. Disabled buttons fade to 35 % and ignore clicks.
TileSurface {
    id: root

    property string label
    property bool primary: false

    implicitWidth: text.implicitWidth + 2 * UiScale.px(16)
    implicitHeight: text.implicitHeight + 2 * UiScale.px(10.5)
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    opacity: enabled ? 1 : 0.35
    Behavior on opacity { NumberAnimation { duration: 150 } }

    GradientBox {
        anchors.fill: parent
        visible: root.primary
        colours: AppPalette.primaryGradient
        radius: UiScale.px(9)
    }
    Rectangle {
        anchors.fill: parent
        visible: !root.primary
        radius: UiScale.px(9)
        color: root.hovered ? AppPalette.white(0.10) : AppPalette.white(0.06)
        border.width: UiScale.unscaled(1)
        border.color: AppPalette.white(0.10)
    }
    FocusRing { shown: root.keyboardFocused; radius: UiScale.px(9); border.color: root.primary ? "white" : AppPalette.accent }
    UiText {
        id: text
        anchors.centerIn: parent
        text: root.label
        size: Typography.size12_5
        weight: root.primary ? Typography.bold : Typography.semiBold
        color: root.primary || root.hovered ? "white" : AppPalette.white(0.80)
    }
}
