import QtQuick
import Pelmox

// Page wrapper: Escape (without modifiers) closes the page when its stack allows it, and the page
// takes the keyboard focus whenever it is shown. `closeHandler`, when set, replaces the default
// closing (a function returning nothing).
FocusScope {
    id: root

    default property alias content: holder.data
    property var closeHandler: null

    Item {
        id: holder
        anchors.fill: parent
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier) {
            event.accepted = true
            if (typeof root.closeHandler === "function")
                root.closeHandler()
            else
                Navigation.closePage(root)
        }
    }

    onVisibleChanged: if (visible) forceActiveFocus()
    Component.onCompleted: if (visible) forceActiveFocus()
}
