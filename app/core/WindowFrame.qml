pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// Hosts the whole interface. Where the desktop expects applications to draw their own title bar
// (Wayland, GNOME Shell), it adds one with the title and the minimise, maximise and close buttons,
// plus invisible borders to resize the frameless window; elsewhere the window manager decorates.
// The title bar is window chrome outside the design canvas: like the desktop's own title bars it is
// sized in the window's logical pixels, not scaled with the canvas.
Item {
    id: root

    default property alias content: contentArea.data
    readonly property bool drawsTitleBar: WindowChrome.clientSideDecorations && Window.window
                                          && Window.window.visibility !== Window.FullScreen
    readonly property int titleBarHeight: drawsTitleBar ? 38 : 0

    Item {
        id: contentArea
        anchors.fill: parent
        anchors.topMargin: root.titleBarHeight
    }

    Rectangle {
        id: titleBar
        visible: root.drawsTitleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: root.titleBarHeight
        color: AppPalette.titleBar

        DragHandler {
            target: null
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            onActiveChanged: if (active) root.Window.window.startSystemMove()
        }
        TapHandler {
            onDoubleTapped: root.toggleMaximized()
        }

        Text {
            anchors.centerIn: parent
            text: "Pelmox"
            color: AppPalette.titleBarText
            font.pixelSize: 14
            font.bold: true
        }

        Row {
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 6 }
            spacing: 4

            TitleBarButton { glyph: "minimize"; onClicked: root.Window.window.showMinimized() }
            TitleBarButton {
                glyph: root.Window.window && root.Window.window.visibility === Window.Maximized ? "restore" : "maximize"
                onClicked: root.toggleMaximized()
            }
            TitleBarButton { glyph: "close"; danger: true; onClicked: root.Window.window.close() }
        }
    }

    function toggleMaximized() {
        const w = root.Window.window
        if (w.visibility === Window.Maximized)
            w.showNormal()
        else
            w.showMaximized()
    }

    // Resize borders for the frameless window.
    Repeater {
        model: root.drawsTitleBar ? [
            { edges: Qt.LeftEdge, x: 0, y: 6, w: 6, h: -12, shape: Qt.SizeHorCursor },
            { edges: Qt.RightEdge, x: -6, y: 6, w: 6, h: -12, shape: Qt.SizeHorCursor },
            { edges: Qt.TopEdge, x: 6, y: 0, w: -12, h: 4, shape: Qt.SizeVerCursor },
            { edges: Qt.BottomEdge, x: 6, y: -6, w: -12, h: 6, shape: Qt.SizeVerCursor },
            { edges: Qt.TopEdge | Qt.LeftEdge, x: 0, y: 0, w: 6, h: 6, shape: Qt.SizeFDiagCursor },
            { edges: Qt.BottomEdge | Qt.RightEdge, x: -6, y: -6, w: 6, h: 6, shape: Qt.SizeFDiagCursor },
            { edges: Qt.TopEdge | Qt.RightEdge, x: -6, y: 0, w: 6, h: 6, shape: Qt.SizeBDiagCursor },
            { edges: Qt.BottomEdge | Qt.LeftEdge, x: 0, y: -6, w: 6, h: 6, shape: Qt.SizeBDiagCursor }
        ] : []
        delegate: MouseArea {
            required property var modelData
            x: modelData.x < 0 ? root.width + modelData.x : modelData.x
            y: modelData.y < 0 ? root.height + modelData.y : modelData.y
            width: modelData.w <= 0 ? root.width + modelData.w : modelData.w
            height: modelData.h <= 0 ? root.height + modelData.h : modelData.h
            cursorShape: modelData.shape
            onPressed: root.Window.window.startSystemResize(modelData.edges)
        }
    }

    component TitleBarButton: Rectangle {
        id: button
        required property string glyph
        property bool danger: false
        signal clicked

        width: 30; height: 26; radius: 6
        color: hover.hovered ? (danger ? AppPalette.titleBarCloseHover : AppPalette.titleBarButtonHover) : "transparent"

        HoverHandler { id: hover }
        TapHandler { onTapped: button.clicked() }

        Canvas {
            anchors.centerIn: parent
            width: 12; height: 12
            property string glyph: button.glyph
            onGlyphChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = AppPalette.titleBarText
                ctx.lineWidth = 1.2
                ctx.beginPath()
                if (glyph === "minimize") {
                    ctx.moveTo(1, 6.5); ctx.lineTo(11, 6.5)
                } else if (glyph === "maximize") {
                    ctx.rect(1.5, 1.5, 9, 9)
                } else if (glyph === "restore") {
                    ctx.rect(1.5, 3.5, 7, 7); ctx.moveTo(3.5, 3.5); ctx.lineTo(3.5, 1.5)
                    ctx.lineTo(10.5, 1.5); ctx.lineTo(10.5, 8.5); ctx.lineTo(8.5, 8.5)
                } else {
                    ctx.moveTo(1.5, 1.5); ctx.lineTo(10.5, 10.5); ctx.moveTo(10.5, 1.5); ctx.lineTo(1.5, 10.5)
                }
                ctx.stroke()
            }
        }
    }
}
