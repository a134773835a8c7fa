pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// A choice among a few short labels in a pill: `options` (texts, objects with "label" and "value", or
// an item model with those roles), `current` (the chosen value). A click on another segment emits
// `chosen(value)`.
Rectangle {
    id: root

    property var options: []
    property var current
    signal chosen(var value)

    function labelOf(option) { return typeof option === "object" && option !== null ? option.label : String(option) }
    function valueOf(option) { return typeof option === "object" && option !== null ? option.value : option }

    implicitWidth: row.implicitWidth + 2 * (UiScale.px(2.5) + border.width)
    implicitHeight: row.implicitHeight + 2 * (UiScale.px(2.5) + border.width)
    radius: height / 2
    color: AppPalette.black(0.35)
    border.width: UiScale.unscaled(1)
    border.color: AppPalette.white(0.14)

    Row {
        id: row
        anchors.centerIn: parent

        Repeater {
            model: root.options

            delegate: TileSurface {
                id: segment
                // An array gives its element as modelData; an item model gives its roles.
                required property var model
                readonly property var option: model.modelData !== undefined ? model.modelData : model
                readonly property bool isChosen: root.valueOf(option) === root.current

                implicitWidth: segmentLabel.implicitWidth + 2 * UiScale.px(10)
                implicitHeight: segmentLabel.implicitHeight + 2 * UiScale.px(4)
                width: implicitWidth
                height: implicitHeight
                enabled: !isChosen
                onTapped: root.chosen(root.valueOf(option))

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: segment.isChosen ? "white" : (segment.hovered ? AppPalette.white(0.14) : "transparent")
                    Behavior on color { ColorAnimation { duration: 120 } }
                }
                FocusRing { shown: segment.keyboardFocused; radius: height / 2 }
                UiText {
                    id: segmentLabel
                    anchors.centerIn: parent
                    text: root.labelOf(segment.option)
                    size: UiScale.px(10.5)
                    weight: Typography.extraBold
                    color: segment.isChosen ? "black" : "white"
                    Behavior on color { ColorAnimation { duration: 120 } }
                }
            }
        }
    }
}
