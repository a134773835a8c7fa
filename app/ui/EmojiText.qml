import QtQuick
import Pelmox

// Text whose emoji characters are drawn in "Noto Color Emoji" while the rest keeps the given style.
UiText {
    id: root

    property string plainText

    text: Emoji.hasEmoji(plainText) ? Emoji.markup(plainText) : plainText
    textFormat: Emoji.hasEmoji(plainText) ? Text.StyledText : Text.PlainText
}
