import QtQuick
import Pelmox

// Text whose emoji characters are drawn in "Noto Color Emoji" while the rest keeps the given style.
UiText {
    id: root

    property string plainText
    readonly property bool hasEmoji: Emoji.hasEmoji(plainText)

    text: hasEmoji ? Emoji.markup(plainText) : plainText
    textFormat: hasEmoji ? Text.StyledText : Text.PlainText
}
