import QtQuick
import Pelmox

// The title of the movie and series pages.
UiText {
    size: Typography.size25
    weight: Typography.extraBold
    lineHeightFactor: 1.16
    maximumLineCount: 4
    wrapMode: Text.Wrap
    elide: Text.ElideRight
}
