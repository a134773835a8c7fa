
import QtQuick
import Pelmox

// Opens a panel at the top right, below the top bar, over a black veil; clicking the veil closes it.
Item {
    id: root

    property Component content: null
    readonly property bool opened: content !== null
    // The panel is finishing something whose outcome it must show (a server switch being saved).
    readonly property bool busy: loader.item?.["busy"] === true

    function open(component) {
        content = component
        root.forceActiveFocus()
    }
    function close() {
        content = null
        root.closed()
    }

    // Gives the keyboard back to where it was before the panel opened.
    signal closed()

    visible: veil.opacity > 0
    // While open the keyboard stays in the panel: arrows and Tab go through its tiles, Escape closes.
    readonly property bool focusTrap: opened
    Keys.onPressed: (event) => {
        if (!root.opened)
            return
        event.accepted = true
        if (event.key === Qt.Key_Escape) {
            if (!root.busy)
                root.close()
        } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab
                   || (event.key >= Qt.Key_Left && event.key <= Qt.Key_Down)) {
            FocusNavigator.focusFirst(loader)
        } else {
            event.accepted = false
        }
    }

    Rectangle {
        id: veil
        anchors.fill: parent
        color: AppPalette.black(1)
        opacity: root.opened ? 0.55 : 0
        Behavior on opacity { NumberAnimation { duration: 110 } }
        Accessible.name: "fechar"
        MouseArea { anchors.fill: parent; onClicked: if (!root.busy) root.close() }
    }

    Rectangle {
        id: panel
        objectName: "topRightPanel"
        anchors { top: parent.top; right: parent.right; topMargin: UiScale.px(66); rightMargin: UiScale.px(18) }
        width: UiScale.px(260)
        height: loader.height + 2 * UiScale.px(14)
        radius: UiScale.px(14)
        color: AppPalette.surface
        border.width: UiScale.unscaled(1)
        border.color: AppPalette.white(0.12)
        opacity: root.opened ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 110 } }
        MouseArea { anchors.fill: parent } // clicks inside do not reach the veil

        Loader {
            id: loader
            x: UiScale.px(14)
            y: UiScale.px(14)
            width: parent.width - 2 * UiScale.px(14)
            sourceComponent: root.content
        }
    }
}
