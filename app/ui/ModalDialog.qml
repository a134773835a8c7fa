import QtQuick
import Pelmox

// The frame of the kit's modal dialogs: a barrier over the whole layer (a click on it is `dismissed`),
// an entrance, the keyboard while open (every key stops here), and one answer only. A dialog declares
// its own `answered` signal and sends it when settle() says it is the first answer.
Item {
    id: root

    property color barrierColour: AppPalette.dialogBarrier
    property int entranceDuration: 120
    property bool answeredOnce: false

    signal dismissed()

    // True the first time: the dialog hides, and the caller sends its answer.
    function settle() {
        if (answeredOnce)
            return false
        answeredOnce = true
        visible = false
        // The keyboard goes back where it was before the dialog opened.
        if (focusBefore && focusBefore.visible)
            focusBefore.forceActiveFocus(focusBeforeByKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
        return true
    }

    property Item focusBefore: null
    property bool focusBeforeByKeyboard: false

    anchors.fill: parent
    z: 2000
    opacity: 0
    focus: true

    NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: root.entranceDuration; running: true }
    Component.onCompleted: {
        focusBefore = Window.activeFocusItem
        focusBeforeByKeyboard = (focusBefore as TileSurface)?.keyboardFocused === true
        forceActiveFocus()
    }
    Keys.onPressed: (event) => { event.accepted = true }
    // The keyboard reaches the dialog's buttons and stays among them.
    readonly property bool focusTrap: true
    Keys.onTabPressed: root.takeFocusInside()
    Keys.onBacktabPressed: root.takeFocusInside()
    Keys.onLeftPressed: root.takeFocusInside()
    Keys.onRightPressed: root.takeFocusInside()
    Keys.onUpPressed: root.takeFocusInside()
    Keys.onDownPressed: root.takeFocusInside()
    function takeFocusInside() {
        if (Window.activeFocusItem === root)
            FocusNavigator.focusFirst(root)
    }

    Rectangle {
        objectName: "dialogBarrier"
        anchors.fill: parent
        color: root.barrierColour
        Accessible.role: Accessible.Button
        Accessible.name: "fechar"

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true // keeps hover from the page beneath
            onClicked: root.dismissed()
        }
    }
}
