pragma Singleton
import QtQuick

// The named colour roles and gradients of the interface (the palette; QtQuick already has a type
// called Palette, which would shadow this one). Translucent neutrals (white or black at a given
// opacity) carry most states: use white(a) and black(a) with the opacity as a fraction.
QtObject {
    id: palette

    readonly property color accent: "#23D3F6"
    readonly property color accentDeep: "#0891B2"
    readonly property color background: "#0B1522"
    readonly property color backgroundTop: "#0F1D30"
    readonly property color backgroundBottom: "#070F18"
    readonly property color surface: "#132135"
    readonly property color error: "#EF4444"
    readonly property color errorText: "#F87171"
    readonly property color success: "#34D399"
    readonly property color successFill: Qt.rgba(0x10 / 255, 0xB9 / 255, 0x81 / 255, 0.10)
    readonly property color statusActive: "#22C55E"
    readonly property color rating: "#F59E0B"
    readonly property color textMuted: "#A8B5C4"
    readonly property color inputFill: "#1C2438"
    readonly property color inputHint: "#64748B"
    readonly property color onLight: "#0B0E1A"
    readonly property color dialogPanel: "#0D1726"
    readonly property color dialogPanelLarge: Qt.rgba(0x09 / 255, 0x0F / 255, 0x1A / 255, 0.97)
    readonly property color dialogBarrier: Qt.rgba(0x07 / 255, 0x0F / 255, 0x18 / 255, 0.72)
    readonly property color pinPanel: "#0B1220"
    // The border of the PIN box that takes the next digit.
    readonly property color pinNextBox: "#38BDF8"
    readonly property color loginBackground: "#050A17"
    readonly property color guideProgress: "#3B82F6"

    // Programme rows of the guide, in order.
    readonly property var guideMarks: ["#E11D2A", "#22C55E", "#E5E7EB"]

    // The login form's validation bubble and its small labels.
    readonly property color bubbleFill: "#F7F7F7"
    readonly property color bubbleBorder: "#B6B6B6"
    readonly property color bubbleMark: "#F57C00"
    readonly property color bubbleText: "#202124"
    readonly property color loginLabel: "#94A3B8"
    // The title bar the app draws where the desktop expects client-side decorations.
    readonly property color titleBar: "#0E1A29"
    readonly property color titleBarText: "#E6ECF3"
    readonly property color titleBarButtonHover: "#22344A"
    readonly property color titleBarCloseHover: "#C42B1C"

    // Nothing drawn: the end of a fade, a border that only shows under the pointer.
    readonly property color transparent: "transparent"

    function white(opacity) { return Qt.rgba(1, 1, 1, opacity) }
    function black(opacity) { return Qt.rgba(0, 0, 0, opacity) }
    // `colour` with its alpha replaced.
    function withAlpha(colour, opacity) { return Qt.rgba(colour.r, colour.g, colour.b, opacity) }

    // Top to bottom: shell, splash, movie and series pages.
    readonly property Gradient pageGradient: Gradient {
        GradientStop { position: 0.0; color: "#0F1D30" }
        GradientStop { position: 0.55; color: "#0B1522" }
        GradientStop { position: 1.0; color: "#070F18" }
    }
    // Left to right: selected rows (categories, channels, server entries).
    readonly property Gradient selectedGradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: Qt.rgba(0x08 / 255, 0x91 / 255, 0xB2 / 255, 0.85) }
        GradientStop { position: 1.0; color: Qt.rgba(0x15 / 255, 0x5E / 255, 0x75 / 255, 0.45) }
    }
    // Left to right over the backdrop of detail pages.
    readonly property Gradient heroFadeSide: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: Qt.rgba(0x0B / 255, 0x15 / 255, 0x22 / 255, 0.95) }
        GradientStop { position: 0.45; color: Qt.rgba(0x0B / 255, 0x15 / 255, 0x22 / 255, 0.70) }
        GradientStop { position: 1.0; color: Qt.rgba(0x0B / 255, 0x15 / 255, 0x22 / 255, 0.25) }
    }
    // Top to bottom over the backdrop of detail pages.
    readonly property Gradient heroFadeBottom: Gradient {
        GradientStop { position: 0.35; color: Qt.rgba(0x0B / 255, 0x15 / 255, 0x22 / 255, 0.0) }
        GradientStop { position: 0.8; color: Qt.rgba(0x0B / 255, 0x15 / 255, 0x22 / 255, 1.0) }
    }
    // Diagonal gradients (top-left to bottom-right), drawn with GradientBox: evenly spaced stops.
    readonly property var primaryGradient: ["#2563EB", "#0EA5E9", "#22D3EE"]
    readonly property var tileGradient: ["#334155", "#0F172A"]
}
