import QtQuick
import Pelmox

// A category of a list. A leading emoji of the name is drawn in colour in a fixed box; otherwise the
// optional icon. The rest of the name is drawn in upper case.
FocusTile {
    id: root

    property string name
    property string icon
    property bool centred: false
    readonly property var split: Emoji.splitLeadingEmoji(name)
    // The gap a list leaves below each row.
    readonly property real spacingBelow: UiScale.px(6)

    radius: UiScale.px(10)
    idleFill: AppPalette.white(0.05)
    activeFill: AppPalette.white(0.09)
    borderWidth: UiScale.unscaled(2)
    inset: UiScale.px(10)
    gradient: selected ? AppPalette.selectedGradient : null
    activeBorderColour: selected ? "white" : AppPalette.accent

    Item {
        implicitWidth: lead.width + label.implicitWidth
        implicitHeight: Math.max(emojiText.visible ? emojiText.implicitHeight : 0,
                                 leadIcon.visible ? leadIcon.height : 0, label.implicitHeight)

        Item {
            id: lead
            width: root.split.emoji.length > 0 ? UiScale.px(22)
                   : (root.icon.length > 0 ? UiScale.px(14) + UiScale.px(8) : 0)
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }

            UiText {
                id: emojiText
                visible: root.split.emoji.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: root.split.emoji
                font.family: Typography.emoji
                size: Typography.size12
                lineHeightFactor: 1.33
            }
            AppIcon {
                id: leadIcon
                visible: root.split.emoji.length === 0 && root.icon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                key: root.icon
                size: UiScale.px(14)
            }
        }
        UiText {
            id: label
            anchors { left: lead.right; right: parent.right; verticalCenter: parent.verticalCenter }
            text: root.split.rest.toUpperCase()
            size: Typography.size11
            weight: Typography.medium
            font.letterSpacing: 0.3
            lineHeightFactor: 1.45
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: root.centred ? Text.AlignHCenter : Text.AlignLeft
        }
    }
}
