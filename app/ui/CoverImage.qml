import QtQuick
import Pelmox

// A network picture (cover, backdrop, channel logo) decoded at `decodeWidth` pixels, covering its area
// (or contained, for logos), inside `inset` on all sides, optionally clipped to rounded corners
// (`radius`, canvas pixels). Nothing is drawn while it loads; it fades in over 220 ms (at once when it
// was in memory). Without a usable address, or when loading fails, the fallback shows: the tv icon for
// contained logos, the generic cover drawn to cover otherwise.
Item {
    id: root

    property string url
    property bool contain: false
    property real inset: 0
    property int decodeWidth: 300
    property real radius: 0
    readonly property int status: picture.status
    readonly property bool showsFallback: picture.status === CoverPicture.Null
                                          || picture.status === CoverPicture.Error

    CoverPicture {
        id: picture
        anchors.fill: parent
        anchors.margins: root.inset
        source: root.url
        decodeWidth: root.decodeWidth
        contain: root.contain
        radius: Math.max(0, root.radius - root.inset)
        fallbackAsset: root.contain ? "" : "capa-generica.png"
        opacity: 0

        onStatusChanged: root.showStatus()
        Component.onCompleted: root.showStatus()

        OpacityAnimator {
            id: fadeIn
            target: picture
            from: 0
            to: 1
            duration: 220
        }
    }

    function showStatus() {
        fadeIn.stop()
        if (picture.status === CoverPicture.Loading)
            picture.opacity = 0
        else if (picture.status === CoverPicture.Ready && !picture.fromMemory)
            fadeIn.start()
        else
            picture.opacity = 1 // from memory, or the fallback
    }

    Loader {
        anchors.fill: parent
        active: root.contain && root.showsFallback
        sourceComponent: Item {
            AppIcon {
                anchors.centerIn: parent
                key: "tv"
                size: UiScale.unscaled(28)
                colour: AppPalette.white(0.75)
            }
        }
    }
}
