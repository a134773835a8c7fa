import QtQuick
import Pelmox

// "Conta": user name, status and expiry as the provider server reports them.
Column {
    id: root
    objectName: "accountPanel"

    signal closeRequested

    spacing: 0

    AccountPanelModel {
        id: model
        scope: AppRoot.scope
    }

    UiText {
        text: "Conta"
        size: Typography.size18
        weight: Typography.extraBold
        bottomPadding: UiScale.px(6)
    }

    LabelValueRow {
        width: root.width
        visible: model.hasInfo
        label: "Usuário"
        value: model.username
    }
    LabelValueRow {
        width: root.width
        visible: model.hasInfo
        label: "Status"
        value: model.statusLabel
        valueColour: model.active ? AppPalette.statusActive : AppPalette.error
    }
    LabelValueRow {
        width: root.width
        visible: model.hasInfo
        label: "Vencimento"
        value: model.expiryLabel
    }
    Item {
        width: root.width
        height: UiScale.px(40)
        visible: !model.hasInfo && !model.failed
        Spinner { anchors.centerIn: parent; width: 22; height: 22 }
    }
    LabelValueRow {
        width: root.width
        visible: !model.hasInfo && model.failed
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
