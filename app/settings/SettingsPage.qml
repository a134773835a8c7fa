import QtQuick
import QtQuick.Templates as T
import Pelmox

// "Configurações": the section menu on the left, the section's cards on the right.
//
// Its sections are loaded by a Loader, which in Qt 6.4 cannot instantiate a bound component, so the
// components here reach the page's ids through their context, unqualified for the linter.
// qmllint disable unqualified
Item {
    id: root
    objectName: "settingsPage"

    required property AppScope scope
    // Whether this is the visible section of the shell.
    property bool visibleSection: false
    readonly property alias controller: controller

    signal refreshRequested
    signal signOutRequested

    SettingsController {
        id: controller
        scope: root.scope
        pageVisible: root.visibleSection
        onSectionChanged: content.contentY = 0
    }

    // The menu.
    Item {
        id: menu
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: UiScale.px(218)

        Column {
            id: menuColumn
            anchors { fill: parent; margins: UiScale.px(16) }
            spacing: UiScale.px(2)

            Repeater {
                model: controller.sections
                delegate: SectionMenuItem {
                    required property int index
                    required title
                    required icon
                    required value
                    objectName: "settingsMenu" + index
                    width: menuColumn.width
                    current: controller.section === index
                    onTapped: controller.section = index
                }
            }
            Item { width: 1; height: UiScale.px(8) }
            Rectangle {
                width: menuColumn.width
                height: UiScale.unscaled(1)
                color: AppPalette.white(0.08)
            }
            Item { width: 1; height: UiScale.px(8) }
            SectionMenuItem {
                objectName: "settingsSignOut"
                width: menuColumn.width
                icon: "exit"
                title: "Sair"
                onTapped: root.signOutRequested()
            }
        }
    }

    Rectangle {
        id: divider
        anchors { left: menu.right; top: parent.top; bottom: parent.bottom }
        width: UiScale.unscaled(1)
        color: AppPalette.white(0.08)
    }

    // The content: rebuilt from the top when the section changes.
    Flickable {
        id: content
        objectName: "settingsContent"
        anchors { left: divider.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        contentHeight: body.implicitHeight + 2 * UiScale.px(24)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: body
            x: UiScale.px(32)
            y: UiScale.px(24)
            width: Math.min(content.width - 2 * UiScale.px(32), UiScale.px(760))
            spacing: UiScale.px(12)

            Column {
                width: parent.width
                spacing: UiScale.px(2)
                UiText {
                    objectName: "settingsKicker"
                    text: controller.sectionKicker
                    color: AppPalette.accent
                    size: UiScale.px(9)
                    weight: Typography.bold
                    font.family: Typography.monospace
                    font.letterSpacing: 1.2
                }
                UiText {
                    objectName: "settingsTitle"
                    text: controller.sectionTitle
                    size: Typography.size25
                    weight: 900
                }
            }

            Loader {
                id: sectionLoader
                width: parent.width
                sourceComponent: [accountSection, skipSection, pinSection, networkSection, historySection][controller.section]
            }
        }

        T.ScrollBar.vertical: ThemedScrollBar {}
    }

    // ---- conta ----
    Component {
        id: accountSection
        SectionCard {
            objectName: "accountCard"
            title: "Dados da conta"
            spacing: UiScale.px(7)
            Item { width: 1; height: UiScale.px(4) }
            KeyValueRow { width: parent.width; label: "Usuário"; value: controller.username }
            KeyValueRow {
                objectName: "accountStatus"
                width: parent.width
                label: "Status"
                value: controller.statusText
                valueColour: controller.statusTone === SettingsController.Good ? AppPalette.success
                           : controller.statusTone === SettingsController.Bad ? AppPalette.error : "white"
            }
            KeyValueRow { width: parent.width; label: "Vencimento"; value: controller.expiryText }
            KeyValueRow {
                width: parent.width
                visible: controller.screensText.length > 0
                label: "Telas"
                value: controller.screensText
            }
            KeyValueRow {
                objectName: "accountConnection"
                width: parent.width
                label: "Conexão"
                value: controller.connectionLabel
                valueColour: AppPalette.success
            }
            KeyValueRow {
                width: parent.width
                label: "Aparelho (MAC)"
                value: controller.macText.length > 0 ? controller.macText : "—"
            }
        }
    }

    // ---- reproducao ----
    Component {
        id: skipSection
        SectionCard {
            objectName: "skipCard"
            title: "Quanto avançar"
            Item { width: 1; height: UiScale.px(6) }
            Flow {
                width: parent.width
                spacing: UiScale.px(8)
                Repeater {
                    model: controller.skipChoices
                    delegate: ChoiceChip {
                        required property int index
                        required property int value
                        required label
                        required chosen
                        objectName: "skipChip" + index
                        onTapped: controller.chooseSkipIntro(value)
                    }
                }
            }
        }
    }

    // ---- adulto ----
    Component {
        id: pinSection
        SectionCard {
            id: pinCard
            objectName: "pinCard"
            title: "Trocar o PIN"
            spacing: UiScale.px(10)

            Connections {
                target: controller
                function onPinFieldsCleared() {
                    currentPin.text = ""
                    newPin.text = ""
                    confirmPin.text = ""
                }
            }

            Item { width: 1; height: UiScale.px(2) }
            PinField {
                id: currentPin
                objectName: "currentPinField"
                width: parent.width
                label: "PIN atual"
                hint: "Digite o PIN atual"
                onEdited: controller.clearPinMessage()
            }
            Row {
                width: parent.width
                spacing: UiScale.px(12)
                PinField {
                    id: newPin
                    objectName: "newPinField"
                    width: (parent.width - parent.spacing) / 2
                    label: "Novo PIN"
                    hint: "4 dígitos"
                    onEdited: controller.clearPinMessage()
                }
                PinField {
                    id: confirmPin
                    objectName: "confirmPinField"
                    width: (parent.width - parent.spacing) / 2
                    label: "Confirmar PIN"
                    hint: "Digite novamente"
                    onEdited: controller.clearPinMessage()
                }
            }
            UiText {
                objectName: "pinMessage"
                width: parent.width
                visible: controller.pinMessage.length > 0
                text: controller.pinMessage
                color: controller.pinMessageIsError ? AppPalette.errorText : AppPalette.success
                size: Typography.size12
                weight: Typography.semiBold
                wrapMode: Text.Wrap
            }
            Flow {
                width: parent.width
                spacing: UiScale.px(8)
                TextTile {
                    objectName: "savePinButton"
                    label: "Salvar novo PIN"
                    onTapped: controller.changePin(currentPin.text, newPin.text, confirmPin.text)
                }
                TextTile {
                    objectName: "resetPinButton"
                    label: "Restaurar padrão"
                    onTapped: controller.resetPin(currentPin.text)
                }
            }
        }
    }

    // ---- rede ----
    Component {
        id: networkSection
        Column {
            spacing: UiScale.px(12)

            SectionCard {
                objectName: "speedCard"
                width: parent.width
                title: "Velocidade da internet"
                spacing: UiScale.px(8)

                Item { width: 1; height: UiScale.px(6) }
                Row {
                    id: speedRow
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: UiScale.px(36)

                    SpeedMetric {
                        id: download
                        objectName: "downloadMetric"
                        label: "Download"
                        value: controller.downloadText
                        unit: "Mbps"
                    }
                    SpeedMetric {
                        id: ping
                        objectName: "pingMetric"
                        label: "Ping"
                        value: controller.latencyText
                        unit: "ms"
                    }
                    FocusTile {
                        id: speedButton
                        objectName: "speedTestButton"
                        anchors.verticalCenter: parent.verticalCenter
                        radius: UiScale.px(10)
                        idleFill: AppPalette.white(0.06)
                        borderWidth: UiScale.unscaled(2)
                        insetLeft: UiScale.px(18)
                        insetRight: UiScale.px(18)
                        insetTop: UiScale.px(10)
                        insetBottom: UiScale.px(10)
                        onTapped: controller.startSpeedTest()

                        Row {
                            spacing: UiScale.px(8)
                            Spinner {
                                visible: controller.measuring
                                size: UiScale.px(16)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            AppIcon {
                                visible: !controller.measuring
                                key: "gauge"
                                size: UiScale.px(16)
                                colour: AppPalette.accent
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            UiText {
                                text: controller.measuring ? "Medindo..." : "Testar velocidade"
                                size: Typography.size13
                                weight: Typography.bold
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
                UiText {
                    objectName: "speedFailure"
                    width: parent.width
                    visible: controller.speedFailed
                    text: "Não deu para medir agora. Tente de novo."
                    color: AppPalette.errorText
                    size: Typography.size12
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }

            SectionCard {
                objectName: "serverCard"
                width: parent.width
                title: "Servidor"
                Item { width: 1; height: UiScale.px(6) }
                Flow {
                    width: parent.width
                    spacing: UiScale.px(8)
                    Repeater {
                        model: controller.serverChoices
                        delegate: ChoiceChip {
                            required property int index
                            required property int value
                            required label
                            required chosen
                            objectName: "serverChip" + index
                            inUse: true
                            onTapped: controller.chooseServer(value)
                        }
                    }
                }
            }
        }
    }

    // ---- historico ----
    Component {
        id: historySection
        Grid {
            id: grid
            columns: 2
            spacing: UiScale.px(12)
            Repeater {
                id: tiles
                model: controller.historyTiles
                delegate: SettingsRow {
                    id: tile
                    required property int index
                    required property int action
                    required icon
                    required title
                    required subtitle
                    readonly property Item mate: tiles.count === 4 ? tiles.itemAt(index ^ 1) : null
                    objectName: "historyTile" + index
                    width: (grid.width - grid.spacing) / 2
                    // Both tiles of a row are as tall as the taller one.
                    height: Math.max(implicitHeight, mate ? mate.implicitHeight : 0)
                    onTapped: root.runHistoryAction(action)
                }
            }
        }
    }

    function runHistoryAction(action) {
        if (action === HistoryTileModel.Refresh) {
            root.refreshRequested()
            return
        }
        const message = controller.clearPrompt(action)
        if (message.length === 0)
            return
        Dialogs.showConfirmDialog(root, "Confirmar limpeza", false, message, "trash").then(function (confirmed) {
            if (confirmed)
                controller.confirmClear(action)
        })
    }

    // A "Download" or "Ping" figure: label over value and unit.
    component SpeedMetric: Column {
        id: metric
        property string label
        property string value
        property string unit
        spacing: UiScale.px(2)
        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: metric.label.toUpperCase()
            size: UiScale.px(9)
            font.family: Typography.monospace
            font.letterSpacing: 1.2
            color: AppPalette.textMuted
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: UiScale.px(4)
            UiText {
                objectName: "metricValue"
                text: metric.value
                size: Typography.size25
                weight: 900
                anchors.baseline: unitText.baseline
            }
            UiText {
                id: unitText
                text: metric.unit
                size: Typography.size13
                color: AppPalette.white(0.5)
            }
        }
    }
}
