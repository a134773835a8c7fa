pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// "DNS do servidor": the account's addresses by label, the one in use marked "em uso".
Column {
    id: root
    objectName: "serverPanel"

    signal closeRequested
    signal switched

    spacing: UiScale.px(6)

    ServerPanelModel {
        id: model
        scope: AppRoot.scope
        onCloseRequested: root.closeRequested()
        onSwitched: root.switched()
    }

    UiText {
        text: "DNS do servidor"
        size: Typography.size18
        weight: Typography.extraBold
        bottomPadding: UiScale.px(4)
    }

    UiText {
        visible: model.labels.length === 0
        text: "Nenhum servidor cadastrado."
        color: AppPalette.textMuted
    }

    Repeater {
        model: model.labels
        delegate: FocusTile {
            id: row
            required property string modelData
            required property int index
            readonly property bool inUse: index === model.currentIndex
            objectName: "serverRow" + index
            width: root.width
            selected: inUse
            gradient: inUse ? AppPalette.selectedGradient : null
            insetLeft: UiScale.px(12)
            insetRight: UiScale.px(12)
            insetTop: UiScale.px(10)
            insetBottom: UiScale.px(10)
            onTapped: model.choose(index)

            Row {
                spacing: UiScale.px(8)
                AppIcon { key: "globe"; size: UiScale.px(16); anchors.verticalCenter: parent.verticalCenter }
                UiText {
                    text: row.modelData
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
}
