pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// "DNS do servidor": the account's addresses by label, the one in use marked "em uso".
Column {
    id: root
    objectName: "serverPanel"

    required property AppScope scope
    // A switch is being saved: the host keeps the panel open so its outcome is seen.
    readonly property bool busy: controller.changing

    signal closeRequested

    spacing: UiScale.px(6)

    ServerPanelController {
        id: controller
        scope: root.scope
        onCloseRequested: root.closeRequested()
    }

    UiText {
        text: "DNS do servidor"
        size: Typography.size18
        weight: Typography.extraBold
        bottomPadding: UiScale.px(4)
    }

    UiText {
        visible: rows.count === 0
        text: "Nenhum servidor cadastrado."
        color: AppPalette.textMuted
    }

    Repeater {
        id: rows
        model: controller.addresses
        delegate: FocusTile {
            id: row
            required property string label
            required property bool inUse
            required property int index
            objectName: "serverRow" + index
            width: root.width
            selected: inUse
            gradient: inUse ? AppPalette.selectedGradient : null
            insetLeft: UiScale.px(12)
            insetRight: UiScale.px(12)
            insetTop: UiScale.px(10)
            insetBottom: UiScale.px(10)
            onTapped: controller.choose(index)

            Row {
                spacing: UiScale.px(8)
                AppIcon { key: "globe"; size: UiScale.px(16); anchors.verticalCenter: parent.verticalCenter }
                UiText {
                    text: row.label
                    weight: Typography.semiBold
                    anchors.verticalCenter: parent.verticalCenter
                }
                UiText {
                    visible: row.inUse
                    text: "em uso"
                    color: AppPalette.textMuted
                    size: Typography.size11
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    UiText {
        objectName: "serverPanelError"
        width: root.width
        visible: controller.error.length > 0
        text: controller.error
        color: AppPalette.error
        wrapMode: Text.Wrap
    }
}
