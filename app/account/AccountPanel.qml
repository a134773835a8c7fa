import QtQuick
import Pelmox

// "Conta": user name, status and expiry as the provider server reports them.
Column {
    id: root
    objectName: "accountPanel"

    required property AppScope scope

    signal closeRequested

    spacing: 0

    AccountPanelController {
        id: controller
        scope: root.scope
    }

    UiText {
        text: "Conta"
        size: Typography.size18
        weight: Typography.extraBold
        bottomPadding: UiScale.px(6)
    }

    LabelValueRow {
        width: root.width
        visible: controller.hasInfo
        label: "Usuário"
        value: controller.username
    }
    LabelValueRow {
        width: root.width
        visible: controller.hasInfo
        label: "Status"
        value: controller.statusLabel
        valueColour: controller.active ? AppPalette.statusActive : AppPalette.error
    }
    LabelValueRow {
        width: root.width
        visible: controller.hasInfo
        label: "Vencimento"
        value: controller.expiryLabel
    }
    Item {
        width: root.width
        height: UiScale.px(40)
        visible: !controller.hasInfo && !controller.failed
        Spinner { anchors.centerIn: parent; size: UiScale.px(22); width: implicitWidth; height: implicitHeight }
    }
    LabelValueRow {
        width: root.width
        visible: !controller.hasInfo && controller.failed
        label: "Status"
        value: "Não foi possível consultar"
        valueColour: AppPalette.error
    }

    Item { width: 1; height: UiScale.px(12) }
    DialogButton {
        width: root.width
        label: "Fechar"
        onTapped: root.closeRequested()
    }
}
