import QtQuick
import Pelmox

// A small bold label on a dark pill (top bar of the main screen).
Rectangle {
    id: root

    property string text

    implicitWidth: label.implicitWidth + 2 * UiScale.px(12) // 17.04
    implicitHeight: label.implicitHeight + 2 * UiScale.px(6) // 8.52
    radius: UiScale.px(8) // 11.36
    color: AppPalette.black(0.70)

    UiText {
        id: label
        anchors.centerIn: parent
        text: root.text
        size: Typography.size13
        weight: Typography.bold
    }
}
