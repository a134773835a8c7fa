import QtQuick
import Pelmox

// "Voltar" of the detail pages: a fixed-width tile (its user sets the width; the detail backdrop uses
// 204.48) that closes the current page.
FocusTile {
    id: root

    radius: UiScale.px(8)
    borderWidth: UiScale.unscaled(3)
    idleFill: AppPalette.black(0.45)
    activeFill: AppPalette.white(0.12)
    insetLeft: UiScale.px(15)
    insetRight: UiScale.px(15)
    insetTop: UiScale.px(7)
    insetBottom: UiScale.px(7)

    onTapped: Navigation.closePage(root)

    Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: UiScale.px(8)

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                key: "arrow-left"
                size: UiScale.px(16)
            }
            UiText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Voltar"
                size: Typography.size13
                weight: Typography.extraBold
                lineHeightFactor: 1.38
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
