import QtQuick
import QtQuick.Templates as T
import Pelmox

// A page stack with the title pages' fades, slowed down so that a click can land in either half: the
// first page has a tile where the second page has one too.
Item {
    id: root
    width: 600
    height: 400

    property bool guarded: true
    property int firstTaps: 0
    property int secondTaps: 0
    readonly property alias stack: stack

    function pushSecond() { stack.push(secondPage) }
    function popPage() { stack.pop() }

    T.StackView {
        id: stack
        anchors.fill: parent
        initialItem: Rectangle {
            objectName: "firstPage"
            color: "#102030"
            FocusTile {
                objectName: "firstTile"
                x: 100; y: 100; width: 200; height: 150
                onTapped: root.firstTaps += 1
            }
        }
        pushEnter: PageFade { entering: true; duration: 1600 }
        pushExit: PageFade { entering: false; duration: 1600 }
        popEnter: PageFade { entering: true; duration: 1600 }
        popExit: PageFade { entering: false; duration: 1600 }
    }
    PageStackInput { stack: root.guarded ? stack : null }

    Component {
        id: secondPage
        Rectangle {
            objectName: "secondPage"
            color: "#301020"
            FocusTile {
                x: 100; y: 100; width: 200; height: 150
                onTapped: root.secondTaps += 1
            }
        }
    }
}
