pragma ComponentBehavior: Bound
import QtQuick
import Pelmox

// The detail page pieces over a backdrop, and the settings cards.
Item {
    id: page

    readonly property string base: coversBase
    function poster(i) { return base.length > 0 ? base + "/t/p/w600_and_h900_bestv2/m" + (100001 + i) + ".jpg" : "" }
    function backdrop(i) { return base.length > 0 ? base + "/t/p/w1280/b-m" + (100001 + i) + ".jpg" : "" }

    HeroBackdrop {
        id: hero
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: UiScale.px(390)
        url: page.backdrop(7)

        Row {
            x: UiScale.px(24)
            y: UiScale.px(54)
            spacing: UiScale.px(24) // 34.08 right of the poster

            DetailPoster { url: page.poster(7) }

            Column {
                width: UiScale.px(720)
                spacing: UiScale.px(8)

                DetailTitle { width: parent.width; text: "O Grande Filme de Demonstração (2021)" }
                Row {
                    spacing: UiScale.px(18) // 25.56 right of each chip
                    InfoChip { icon: "calendar"; text: "2021" }
                    InfoChip { icon: "clock"; text: "2h 7m" }
                    InfoChip { icon: "star"; iconColour: AppPalette.rating; text: "7,8" }
                    InfoChip { icon: "tag"; text: "Ação, Aventura" }
                }
                DetailSynopsis {
                    text: "Uma equipe improvável atravessa o país para entregar uma encomenda misteriosa antes do amanhecer. No caminho, velhas rivalidades, estradas fechadas e um segredo de família colocam tudo em risco. Uma história sobre confiança, coragem e as escolhas que fazemos quando ninguém está olhando, contada com humor e muita ação, do começo ao fim da viagem mais longa de suas vidas."
                }
                Row {
                    spacing: UiScale.px(8)
                    DetailActionButton { icon: "play-cheio"; label: "Continuar - faltam 42m"; primary: true }
                    DetailActionButton { icon: "refresh"; label: "Assistir do início" }
                    DetailActionButton { icon: "heart-on"; label: "Favorito"; highlighted: true }
                }
            }
        }
    }

    Row {
        anchors { left: parent.left; leftMargin: UiScale.px(24); top: hero.bottom; topMargin: UiScale.px(12) }
        spacing: UiScale.px(16)

        SectionCard {
            width: UiScale.px(330)
            title: "SectionCard · KeyValueRow"
            spacing: UiScale.px(7) // 9.94 below each row
            Item { width: 1; height: UiScale.px(4) }
            KeyValueRow { width: parent.width; label: "Usuário"; value: "cliente.demo" }
            KeyValueRow { width: parent.width; label: "Situação"; value: "Ativa"; valueColour: AppPalette.success }
            KeyValueRow { width: parent.width; label: "Servidor"; value: "http://servidor-principal.exemplo:8080" }
        }
        SectionCard {
            width: UiScale.px(330)
            title: "LabelValueRow"
            spacing: UiScale.px(8) // 11.36 above each row
            LabelValueRow { width: parent.width; label: "Status"; value: "Ativo"; valueColour: AppPalette.statusActive }
            LabelValueRow { width: parent.width; label: "Vencimento"; value: "12/08/2026" }
            LabelValueRow { width: parent.width; label: "Conexões"; value: "1 de 2" }
        }
        SectionCard {
            width: UiScale.px(340)
            title: "ThemedTextField"
            spacing: UiScale.px(8)
            ThemedTextField { width: parent.width; placeholderText: "Seu usuário" }
            ThemedTextField { width: parent.width; text: "cliente.demo" }
        }
    }
}
