import QtQuick
import Pelmox

// A text action of the settings ("Salvar novo PIN", ...).
FocusTile {
    id: root

    property string label

    radius: UiScale.px(10)
    idleFill: AppPalette.white(0.04)
    borderWidth: UiScale.unscaled(2)
    insetLeft: UiScale.px(14)
    insetRight: UiScale.px(14)
    insetTop: UiScale.px(8)
    insetBottom: UiScale.px(8)

    UiText {
        text: root.label
        size: Typography.size12
        weight: Typography.semiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
