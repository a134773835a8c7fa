import QtQuick
import Pelmox

// A small bold label on a dark pill (top bar of the main screen).
Rectangle {
    id: root

    property string text

    implicitWidth: label.implicitWidth + 2 * UiScale.px(12)
    implicitHeight: label.implicitHeight + 2 * UiScale.px(6)
    radius: UiScale.px(8)
    color: AppPalette.black(0.70)

    UiText {
        id: label
        anchors.centerIn: parent
        text: root.text
        size: Typography.size13
        weight: Typography.bold
    }
}
