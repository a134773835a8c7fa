pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// The subtitle, audio and speed menus: a centred panel over a light veil. A click on the veil closes
// the menu; a click inside the panel does not.
Item {
    id: root

    required property PlayerScreenController controller

    visible: root.controller.menus.openMenu !== PlayerMenuModel.None

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.controller.menus.close()
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        anchors.fill: parent
        color: AppPalette.black(0.25)
    }

    Rectangle {
        id: panel
        objectName: "menuPanel"
        anchors.centerIn: parent
        width: UiScale.px(440)
        height: Math.min(UiScale.px(430), header.height + line.height + list.contentHeight + 2 * UiScale.px(10) + (note.visible ? note.height + UiScale.px(20) : 0))
        color: AppPalette.withAlpha(AppPalette.background, 0.96)
        border.width: UiScale.unscaled(1)
        border.color: AppPalette.white(0.10)
        radius: UiScale.px(16)
        clip: true

        // Clicks inside the panel stay inside.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onWheel: (wheel) => { wheel.accepted = false }
        }

        Item {
            id: header
            width: parent.width
            height: title.implicitHeight + 2 * UiScale.px(14)

            UiText {
                id: title
                objectName: "menuTitle"
                anchors.left: parent.left
                anchors.leftMargin: UiScale.px(22)
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.menus.model.title
                size: UiScale.px(16)
                weight: Typography.bold
                font.letterSpacing: 0.5
            }
        }
        Rectangle {
            id: line
            anchors.top: header.bottom
            width: parent.width
            height: UiScale.unscaled(1)
            color: AppPalette.white(0.10)
        }

        ListView {
            id: list
            objectName: "menuList"
            anchors.top: line.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: UiScale.px(10)
            clip: true
            spacing: UiScale.px(3)
            boundsBehavior: Flickable.StopAtBounds
            model: root.controller.menus.model

            delegate: FocusTile {
                id: entryTile
                required property string label
                required property bool marked
                required property int index

                width: ListView.view.width
                radius: UiScale.px(10)
                borderWidth: UiScale.unscaled(3)
                insetLeft: UiScale.px(14)
                insetRight: UiScale.px(14)
                insetTop: UiScale.px(12)
                insetBottom: UiScale.px(12)
                idleFill: marked ? AppPalette.withAlpha(AppPalette.accent, 0.20) : AppPalette.transparent
                activeFill: marked ? AppPalette.withAlpha(AppPalette.accent, 0.20) : AppPalette.white(0.08)
                onTapped: root.controller.menus.choose(index)

                Item {
                    implicitHeight: Math.max(label.implicitHeight, check.height)

                    UiText {
                        id: label
                        anchors.left: parent.left
                        anchors.right: check.left
                        anchors.rightMargin: UiScale.px(8)
                        anchors.verticalCenter: parent.verticalCenter
                        text: entryTile.label
                        size: UiScale.px(16)
                        weight: entryTile.marked ? Typography.bold : 400
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                    AppIcon {
                        id: check
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        key: "check"
                        size: UiScale.px(22)
                        colour: AppPalette.accent
                        visible: entryTile.marked
                    }
                }
            }
        }

        UiText {
            id: note
            objectName: "menuNote"
            visible: root.controller.menus.model.unavailable
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: line.bottom
            anchors.topMargin: UiScale.px(20)
            text: "Indisponível"
            size: Typography.size15
            color: AppPalette.white(0.50)
        }
    }
}
