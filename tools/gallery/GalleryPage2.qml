import QtQuick
import QtQuick.Templates as T
import Pelmox

// Covers, poster cards, rails and loading states.
Flickable {
    id: page

    readonly property string base: coversBase
    function poster(i) { return base.length > 0 ? base + "/t/p/w600_and_h900_bestv2/m" + (100001 + i) + ".jpg" : "" }
    function logo(i) { return base.length > 0 ? base + "/logos/" + (1001 + i) + ".png" : "" }

    contentHeight: body.height + UiScale.px(48)
    clip: true

    Component {
        id: favouriteBadge
        AppIcon { key: "heart-on"; size: UiScale.px(16); colour: AppPalette.accent } // 22.72
    }

    Column {
        id: body
        x: UiScale.px(24)
        y: UiScale.px(16)
        width: page.width - 2 * UiScale.px(24)
        spacing: UiScale.px(14)

        GallerySection {
            width: parent.width
            title: "PosterCard: normal, favorito, progresso 0, progresso 0,6, sem endereço, endereço quebrado, não http"
            PosterCard { width: UiScale.px(122); title: "Filme de Ação 2021"; coverUrl: page.poster(0) }
            PosterCard { width: UiScale.px(122); title: "Comédia Romântica com um título bem longo que quebra em várias linhas e corta"; coverUrl: page.poster(1); badge: favouriteBadge }
            PosterCard { width: UiScale.px(122); title: "Progresso zero"; coverUrl: page.poster(2); progress: 0 }
            PosterCard { width: UiScale.px(122); title: "Em andamento"; coverUrl: page.poster(3); progress: 0.6 }
            PosterCard { width: UiScale.px(122); title: "Sem capa"; coverUrl: "" }
            PosterCard { width: UiScale.px(122); title: "Capa 404"; coverUrl: page.base.length > 0 ? page.base + "/nao-existe.jpg" : "http://127.0.0.1:9/x.jpg" }
            PosterCard { width: UiScale.px(122); title: "Endereço ftp"; coverUrl: "ftp://exemplo/capa.jpg" }
        }

        SectionRail {
            width: parent.width + UiScale.px(48)
            x: -UiScale.px(24)
            icon: "movie-on"
            iconColour: AppPalette.rating
            title: "SectionRail · HorizontalRail"
            railHeight: UiScale.px(122) * 1.5 + UiScale.px(36) + 4
            spacing: UiScale.px(6)
            model: 24
            delegate: PosterCard {
                required property int index
                width: UiScale.px(100)
                title: "Título " + (index + 1)
                coverUrl: page.poster(10 + index)
            }
        }

        Row {
            spacing: UiScale.px(24)

            GallerySection {
                width: UiScale.px(300)
                title: "CoverImage contain (logos 128)"
                Repeater {
                    model: 4
                    delegate: GradientBox {
                        required property int index
                        width: UiScale.px(29); height: width
                        colours: AppPalette.tileGradient
                        radius: UiScale.px(7)
                        borderWidth: 1
                        borderColour: AppPalette.white(0.10)
                        CoverImage {
                            anchors.fill: parent
                            contain: true
                            inset: UiScale.px(1.4)
                            decodeWidth: 128
                            url: parent.index < 3 ? page.logo(parent.index + 3) : ""
                        }
                    }
                }
            }
            GallerySection {
                width: UiScale.px(180)
                title: "DetailPoster"
                DetailPoster { url: page.poster(5) }
            }
            GallerySection {
                width: UiScale.px(560)
                title: "LoadStateView · Spinner"
                Rectangle {
                    width: UiScale.px(170); height: UiScale.px(150); color: AppPalette.white(0.03); radius: 8
                    LoadStateView { anchors.fill: parent; loading: true }
                }
                Rectangle {
                    width: UiScale.px(210); height: UiScale.px(150); color: AppPalette.white(0.03); radius: 8
                    LoadStateView { anchors.fill: parent; message: "Não foi possível baixar a lista do provedor."; canRetry: true }
                }
                Rectangle {
                    width: UiScale.px(160); height: UiScale.px(150); color: AppPalette.white(0.03); radius: 8
                    LoadStateView { anchors.fill: parent; message: "Nada encontrado." }
                }
            }
        }
    }

    T.ScrollBar.vertical: ThemedScrollBar {}
}
