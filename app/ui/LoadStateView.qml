import QtQuick
import Pelmox

// The loading and error state of a page: a spinner while `loading`; otherwise the message and, when
// `canRetry`, "Tentar de novo", which emits `retryRequested`.
Item {
    id: root

    property string message
    property bool loading: false
    property bool canRetry: false

    signal retryRequested()

    Spinner {
        anchors.centerIn: parent
        visible: root.loading
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(root.width, implicitWidth)
        visible: !root.loading
        spacing: UiScale.px(12)

        UiText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width)
            text: root.message
            size: Typography.size14
            color: AppPalette.textMuted
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        ActionButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.canRetry
            icon: "refresh"
            label: "Tentar de novo"
            onTapped: root.retryRequested()
        }
    }
}
