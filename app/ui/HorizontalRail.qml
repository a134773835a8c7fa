import QtQuick
import Pelmox

// A horizontally scrolling row of items built on demand, with arrows at both ends that show only while
// the row can scroll further that way; an arrow scrolls by 0.8 of the visible width (320 ms, ease-out).
Item {
    id: root

    property alias model: list.model
    property alias delegate: list.delegate
    property alias spacing: list.spacing
    property alias leftPadding: list.leftMargin
    property alias rightPadding: list.rightMargin
    property alias reuseItems: list.reuseItems
    readonly property alias list: list
    readonly property bool canScrollBack: list.contentWidth > 0 && !list.atXBeginning
    readonly property bool canScrollForward: list.contentWidth > 0 && !list.atXEnd

    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        keyNavigationEnabled: false // the arrows move the focus between cards, not the view
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        cacheBuffer: width / 2
    }

    function scrollBy(direction) {
        const minX = list.originX - list.leftMargin
        const maxX = Math.max(minX, list.originX + list.contentWidth + list.rightMargin - list.width)
        scroller.stop()
        scroller.to = Math.max(minX, Math.min(maxX, list.contentX + direction * 0.8 * list.width))
        scroller.start()
    }

    NumberAnimation {
        id: scroller
        target: list
        property: "contentX"
        duration: 320
        easing.type: Easing.Bezier
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }

    HoverCircleButton {
        objectName: "railBack"
        mirrored: true
        shown: root.canScrollBack
        anchors { left: parent.left; leftMargin: UiScale.px(4); verticalCenter: parent.verticalCenter }
        onTapped: root.scrollBy(-1)
    }
    HoverCircleButton {
        objectName: "railForward"
        shown: root.canScrollForward
        anchors { right: parent.right; rightMargin: UiScale.px(4); verticalCenter: parent.verticalCenter }
        onTapped: root.scrollBy(1)
    }
}
