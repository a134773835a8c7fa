pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// The theme: palette roles and gradients, the icon set, the artwork.
Flickable {
    id: page

    contentHeight: body.height + UiScale.px(48)
    clip: true

    readonly property var roles: ["accent", "accentDeep", "background", "backgroundTop", "backgroundBottom", "surface",
        "error", "errorText", "success", "successFill", "statusActive", "rating", "textMuted", "inputFill", "inputHint",
        "onLight", "dialogPanel", "dialogPanelLarge", "dialogBarrier", "pinPanel", "loginBackground", "guideProgress"]
    readonly property var icons: ["alert", "arrow-left", "aspect", "audio-lines", "calendar", "captions", "check",
        "chevron-right", "clock", "exit", "eye", "eye-off", "gauge", "gear", "globe", "heart-on", "heart-vazado", "home",
        "list", "lock", "maximize", "minimize", "movie", "movie-on", "pause-cheio", "play", "play-cheio", "refresh",
        "series", "series-on", "skip-back", "skip-forward", "skip-forward-cheio", "star", "tag", "trash", "tv", "user",
        "wifi", "x"]
    readonly property var streaming: [["netflix.png", "#FFFFFF", 3.692], ["prime-video.png", "#FFFFFF", 3.25],
        ["apple-tv.png", "#000000", 2.642], ["crunchyroll.png", "#F47521", 6.152], ["disney-plus.png", "#FFFFFF", 1.842],
        ["globoplay.png", "#000000", 4.65], ["hbo-max.png", "#0D0118", 1.387], ["paramount-plus.png", "#00091A", 4.35]]

    Column {
        id: body
        x: UiScale.px(24)
        y: UiScale.px(16)
        width: page.width - 2 * UiScale.px(24)
        spacing: UiScale.px(12)

        GallerySection {
            width: parent.width
            title: "Palette"
            flowSpacing: UiScale.px(4)
            Repeater {
                model: page.roles
                delegate: Column {
                    required property string modelData
                    width: UiScale.px(62)
                    spacing: 2
                    Rectangle {
                        width: parent.width; height: UiScale.px(22); radius: 6
                        color: AppPalette[parent.modelData]
                        border.width: 1; border.color: AppPalette.white(0.14)
                    }
                    UiText { width: parent.width; text: parent.modelData; size: 11; elide: Text.ElideRight; color: AppPalette.textMuted }
                }
            }
            Repeater {
                model: ["pageGradient", "selectedGradient", "heroFadeSide", "heroFadeBottom"]
                delegate: Column {
                    required property string modelData
                    width: UiScale.px(62)
                    spacing: 2
                    Rectangle {
                        width: parent.width; height: UiScale.px(22); radius: 6
                        gradient: AppPalette[parent.modelData]
                        border.width: 1; border.color: AppPalette.white(0.14)
                    }
                    UiText { width: parent.width; text: parent.modelData; size: 11; elide: Text.ElideRight; color: AppPalette.textMuted }
                }
            }
            Repeater {
                model: ["primaryGradient", "tileGradient"]
                delegate: Column {
                    required property string modelData
                    width: UiScale.px(62)
                    spacing: 2
                    GradientBox {
                        width: parent.width; height: UiScale.px(22); radius: 6
                        colours: AppPalette[parent.modelData]
                        borderWidth: 1; borderColour: AppPalette.white(0.14)
                    }
                    UiText { width: parent.width; text: parent.modelData; size: 11; elide: Text.ElideRight; color: AppPalette.textMuted }
                }
            }
        }

        GallerySection {
            width: parent.width
            title: "AppIcon (25.56, white · accent)"
            flowSpacing: UiScale.px(4)
            Repeater {
                model: page.icons
                delegate: Column {
                    required property string modelData
                    required property int index
                    width: UiScale.px(44)
                    spacing: 2
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        key: parent.modelData
                        size: UiScale.px(18)
                        colour: parent.index % 2 === 0 ? "white" : AppPalette.accent
                    }
                    UiText {
                        width: parent.width; text: parent.modelData; size: 10; color: AppPalette.textMuted
                        elide: Text.ElideRight; horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }

        GallerySection {
            width: parent.width
            title: "Artes: logo, mascote, fundo, capa genérica, números, streaming"
            AssetImage { path: "logo.png"; width: UiScale.px(132); height: UiScale.px(90) }
            AssetImage { path: "mascote.png"; height: UiScale.px(90); width: height }
            AssetImage { path: "login-fundo.png"; height: UiScale.px(90); width: height * 16 / 9; fillMode: Image.PreserveAspectCrop }
            AssetImage { path: "capa-generica.png"; height: UiScale.px(90); width: height / 1.5 }
            Repeater {
                model: 10
                delegate: AssetImage {
                    required property int index
                    path: "numeros/n" + (index + 1) + ".png"
                    height: UiScale.px(60)
                    width: (index === 9 ? 300 : 170) * height / 260
                }
            }
            Repeater {
                model: page.streaming
                delegate: Rectangle {
                    required property var modelData
                    readonly property real r: modelData[2]
                    readonly property real hBase: Math.min(Math.sqrt(3200 / r), 48)
                    readonly property real wBase: hBase * r > 112 ? 112 : hBase * r
                    width: UiScale.px(130); height: 87.72; radius: UiScale.px(10)
                    color: modelData[1]
                    AssetImage {
                        anchors.centerIn: parent
                        path: "streaming/" + parent.modelData[0]
                        width: UiScale.px(parent.wBase)
                        height: UiScale.px(parent.wBase / parent.r)
                    }
                }
            }
        }
    }
}
