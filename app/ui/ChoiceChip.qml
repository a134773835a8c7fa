import QtQuick
import Pelmox

// One option of a settings choice. Chosen: the selected gradient and a white border; chosen in a list
// that marks the entry in use (`inUse`): green fill and text with " · em uso".
FocusTile {
    id: root

    property string label
    property bool chosen: false
    property bool inUse: false
    readonly property bool marksUse: chosen && inUse

    radius: UiScale.px(10)
    borderWidth: UiScale.unscaled(2)
    insetLeft: UiScale.px(16)
    insetRight: UiScale.px(16)
    insetTop: UiScale.px(9)
    insetBottom: UiScale.px(9)
    selected: chosen && !inUse
    gradient: chosen && !inUse ? AppPalette.selectedGradient : null
    activeBorderColour: chosen && !inUse ? "white" : AppPalette.accent
    idleFill: marksUse ? AppPalette.successFill : AppPalette.white(0.05)
    activeFill: marksUse ? AppPalette.successFill : AppPalette.white(0.10)

    UiText {
        text: root.marksUse ? root.label + " · em uso" : root.label
        size: Typography.size12_5
        weight: Typography.semiBold
        color: root.marksUse ? AppPalette.success : (root.chosen ? "white" : AppPalette.white(0.85))
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
