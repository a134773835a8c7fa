import QtQuick
import Pelmox

// The poster of the movie and series pages: 204.48 × 306.72 on the surface colour, rounded 17.04.
Rectangle {
    id: root

    property string url
    // The gap the page leaves to the poster's right.
    readonly property real spacingRight: UiScale.px(24)

    implicitWidth: UiScale.px(144)
    implicitHeight: UiScale.px(216)
    color: AppPalette.surface
    radius: UiScale.px(12)

    CoverImage {
        anchors.fill: parent
        url: root.url
        decodeWidth: 400
        radius: root.radius
    }
}
