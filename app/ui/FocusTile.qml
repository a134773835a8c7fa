import QtQuick
import Pelmox

// The interactive surface of the kit. Active while hovered or selected; the fill and border follow the
// state over 110 ms. Handle `tapped` for a click and, where a quick second click means something else,
// `doubleTapped` (only then is a second click within 300 ms diverted to it).
//
// The keyboard's focus (`keyboardFocused`) shows as the active state too: the accent border is the
// focus ring.
//
// The single content item is laid out inside the border and the inset.
TileSurface {
    id: root

    default property alias content: contentArea.data
    property color activeBorderColour: AppPalette.accent
    property Gradient gradient: null
    property color idleBorderColour: "transparent"
    property bool selected: false
    property real radius: UiScale.px(10)
    property color idleFill: "transparent"
    property color activeFill: AppPalette.white(0.10)
    property real borderWidth: UiScale.unscaled(2)
    property real inset: 0
    property real insetLeft: inset
    property real insetRight: inset
    property real insetTop: inset
    property real insetBottom: inset

    readonly property bool active: hovered || selected || keyboardFocused
    readonly property Item contentItem: contentArea.children.length > 0 ? contentArea.children[0] : null

    implicitWidth: (contentItem ? contentItem.implicitWidth : 0) + insetLeft + insetRight + 2 * borderWidth
    implicitHeight: (contentItem ? contentItem.implicitHeight : 0) + insetTop + insetBottom + 2 * borderWidth

    Rectangle {
        id: background
        objectName: "tileBackground"
        anchors.fill: parent
        radius: root.radius
        gradient: root.gradient
        color: root.active ? root.activeFill : root.idleFill
        border.width: root.borderWidth
        border.color: root.active ? root.activeBorderColour : root.idleBorderColour

        Behavior on color { ColorAnimation { duration: 110 } }
        Behavior on border.color { ColorAnimation { duration: 110 } }
    }

    Item {
        id: contentArea
        anchors.fill: parent
        anchors.leftMargin: root.insetLeft + root.borderWidth
        anchors.rightMargin: root.insetRight + root.borderWidth
        anchors.topMargin: root.insetTop + root.borderWidth
        anchors.bottomMargin: root.insetBottom + root.borderWidth
    }

    onContentItemChanged: if (contentItem) contentItem.anchors.fill = contentArea
}
