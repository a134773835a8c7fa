import QtQuick
import Pelmox

// Laid over the whole window while a title page is being prepared: nothing for the first 150 ms (a
// quick opening never flickers), then a dimming layer with a spinner fading in over 160 ms. `dismiss`
// removes it at once when it never showed, else after a 200 ms fade-out.
Rectangle {
    id: root
    objectName: "loadingVeil"

    property int showDelay: 150
    property int fadeInDuration: 160
    property int fadeOutDuration: 200
    property bool dismissed: false

    anchors.fill: parent
    color: AppPalette.black(0.35)
    opacity: 0
    visible: opacity > 0
    z: 1000

    // Swallows clicks while shown, so nothing behind is opened twice.
    MouseArea { anchors.fill: parent; hoverEnabled: true; enabled: root.visible }

    Spinner { anchors.centerIn: parent }

    Timer {
        id: delay
        interval: root.showDelay
        running: true
        onTriggered: fadeIn.start()
    }
    NumberAnimation { id: fadeIn; target: root; property: "opacity"; to: 1; duration: root.fadeInDuration }
    SequentialAnimation {
        id: fadeOut
        NumberAnimation { target: root; property: "opacity"; to: 0; duration: root.fadeOutDuration }
        ScriptAction { script: root.destroy() }
    }

    function dismiss() {
        if (dismissed)
            return
        dismissed = true
        delay.stop()
        if (!fadeIn.running && opacity === 0) {
            root.destroy()
            return
        }
        fadeIn.stop()
        fadeOut.start()
    }
}
