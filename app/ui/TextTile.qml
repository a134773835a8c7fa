import QtQuick
import Pelmox

// A text action of the settings ("Salvar novo PIN", ...).
FocusTile {
    id: root

    property string label

    radius: 10
    idleFill: AppPalette.white(0.04)
    borderWidth: 2
    insetLeft: UiScale.px(14) // 19.88
    insetRight: UiScale.px(14)
    insetTop: UiScale.px(8) // 11.36
    insetBottom: UiScale.px(8)

    UiText {
        text: root.label
        size: Typography.size12
        weight: Typography.semiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
