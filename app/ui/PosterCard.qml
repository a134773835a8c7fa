import QtQuick
import Pelmox

// A title of the grids and rails: a 2:3 cover frame and the title under it, one click target.
// `badge` (optional) is drawn in the frame's top right corner; `progress` (0..1, or a negative value
// for none) draws the progress strip along the frame's bottom.
TileSurface {
    id: root

    property string title
    property string coverUrl
    property Component badge: null
    /// The grids' favourite badge. Declared here, in the file whose Loader builds it: a component from a
    /// screen with bound component behaviour may not be built in another file's context.
    readonly property Component heartBadge: Component {
        AppIcon {
            key: "heart-on"
            size: UiScale.px(16)
            colour: AppPalette.accent
        }
    }
    property real progress: -1
    property int decodeWidth: 300

    implicitWidth: UiScale.px(122) // the similar-titles rail
    implicitHeight: frame.height + caption.height

    Rectangle {
        id: frame
        objectName: "posterFrame"
        width: root.width
        height: width * 1.5
        radius: UiScale.px(8)
        color: AppPalette.surface
        border.width: UiScale.unscaled(3)
        border.color: root.hovered || root.keyboardFocused ? AppPalette.accent : "transparent"

        CoverImage {
            anchors.fill: parent
            anchors.margins: frame.border.width
            url: root.coverUrl
            decodeWidth: root.decodeWidth
            radius: frame.radius - frame.border.width
        }
        ProgressStrip {
            objectName: "posterProgress"
            visible: root.progress >= 0
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: frame.border.width }
            height: UiScale.unscaled(4)
            radius: frame.radius - frame.border.width
            progress: Math.max(0, root.progress)
            trackColour: AppPalette.black(0.54)
            fillColour: AppPalette.accent
        }
        Loader {
            objectName: "posterBadge"
            active: root.badge !== null
            sourceComponent: root.badge
            anchors { top: parent.top; right: parent.right; margins: UiScale.px(5) }
        }
    }

    Item {
        id: caption
        anchors.top: frame.bottom
        width: root.width
        height: Math.max(UiScale.px(36), titleText.implicitHeight + 2 * UiScale.px(5))

        UiText {
            id: titleText
            anchors { left: parent.left; right: parent.right; leftMargin: UiScale.px(4); rightMargin: UiScale.px(4) }
            y: UiScale.px(5)
            text: root.title
            size: Typography.size11
            weight: Typography.medium
            lineHeightFactor: 1.27
            maximumLineCount: 4
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
