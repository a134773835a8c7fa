import QtQuick
import Pelmox

// A button of the movie and series pages. Primary: white with dark content; highlighted: accent icon
// on an accent-tinted fill.
FocusTile {
    id: root

    property string icon
    property string label
    property bool primary: false
    property bool highlighted: false
    readonly property color contentColour: primary ? AppPalette.onLight : "white"

    radius: UiScale.px(8)
    borderWidth: UiScale.unscaled(3)
    insetLeft: UiScale.px(17)
    insetRight: UiScale.px(17)
    insetTop: UiScale.px(9)
    insetBottom: UiScale.px(9)
    idleFill: primary ? "white" : (highlighted ? AppPalette.withAlpha(AppPalette.accent, 0.25) : AppPalette.black(0.45))
    activeFill: primary ? "white" : AppPalette.white(0.12)

    Item {
        implicitWidth: (iconItem.visible ? iconItem.width + UiScale.px(8) : 0) + text.implicitWidth
        implicitHeight: Math.max(iconItem.height, text.implicitHeight)

        Row {
            anchors.centerIn: parent
            spacing: UiScale.px(8)

            AppIcon {
                id: iconItem
                visible: root.icon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                key: root.icon
                size: UiScale.px(17)
                colour: root.highlighted && !root.primary ? AppPalette.accent : root.contentColour
            }
            UiText {
                id: text
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                size: Typography.size13
                weight: Typography.extraBold
                lineHeightFactor: 1.38
                verticalAlignment: Text.AlignVCenter
                color: root.contentColour
            }
        }
    }
}
