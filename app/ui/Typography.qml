pragma Singleton
import QtQuick

// Font families and the common text sizes (canvas pixels, base × 1.42).
QtObject {
    // The platform's default family, used for all text unless a role below says otherwise.
    // Qt 6.4 declares Qt.application without its font for the linter.
    // qmllint disable type
    readonly property string defaultFamily: Qt.application.font.family
    // qmllint enable type
    // Small labels and value lines (settings kickers and menu values, speed-test labels, PIN labels).
    readonly property string monospace: "monospace"
    // Emoji in category and channel names.
    readonly property string emoji: "Noto Color Emoji"

    readonly property real size11: 15.62
    readonly property real size12: 17.04
    readonly property real size12_5: 17.75
    readonly property real size13: 18.46
    readonly property real size14: 19.88
    readonly property real size15: 21.3
    readonly property real size18: 25.56
    readonly property real size25: 35.5

    readonly property int medium: 500
    readonly property int semiBold: 600
    readonly property int bold: 700
    readonly property int extraBold: 800
}
