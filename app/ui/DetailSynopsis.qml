import QtQuick
import Pelmox

// The plot of the movie and series pages: at most 6 lines and 994 wide.
UiText {
    // The gap the page leaves above the synopsis.
    readonly property real spacingAbove: UiScale.px(8)

    width: Math.min(implicitWidth, UiScale.px(700))
    size: Typography.size13
    lineHeightFactor: 1.46
    maximumLineCount: 6
    wrapMode: Text.Wrap
    elide: Text.ElideRight
}
