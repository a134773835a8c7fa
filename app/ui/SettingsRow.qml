import QtQuick
import Pelmox

// A row of the settings and of the account panel: icon, title and subtitle, and a chevron.
FocusTile {
    id: root

    property string icon
    property string title
    property string subtitle

    radius: UiScale.px(14)
    idleFill: AppPalette.white(0.04)
    activeFill: AppPalette.white(0.07)
    borderWidth: UiScale.unscaled(2)
    inset: UiScale.px(14)

    Item {
        implicitWidth: icon.width + chevron.width + 2 * UiScale.px(12) + Math.max(title.implicitWidth, subtitle.implicitWidth)
        implicitHeight: Math.max(texts.implicitHeight, icon.height)

        AppIcon {
            id: icon
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            key: root.icon
            size: UiScale.px(18)
            colour: AppPalette.accent
        }
        Column {
            id: texts
            anchors { left: icon.right; leftMargin: UiScale.px(12); right: chevron.left; rightMargin: UiScale.px(12); verticalCenter: parent.verticalCenter }
            spacing: UiScale.px(2)

            UiText {
                id: title
                width: parent.width
                text: root.title
                size: Typography.size13
                weight: Typography.bold
                elide: Text.ElideRight
            }
            UiText {
                id: subtitle
                width: parent.width
                visible: root.subtitle.length > 0
                text: root.subtitle
                size: Typography.size11
                color: AppPalette.white(0.85)
                wrapMode: Text.Wrap
            }
        }
        AppIcon {
            id: chevron
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            key: "chevron-right"
            size: UiScale.px(14)
            colour: AppPalette.white(0.25)
        }
    }
}
