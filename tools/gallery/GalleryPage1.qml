import QtQuick
import QtQuick.Templates as T
import Pelmox

// Rows, tiles and buttons.
Flickable {
    id: page

    readonly property string base: coversBase
    function logo(i) { return base.length > 0 ? base + "/logos/" + (1001 + i) + ".png" : "" }

    contentHeight: body.height + UiScale.px(48)
    clip: true

    Row {
        id: body
        x: UiScale.px(24)
        y: UiScale.px(16)
        spacing: UiScale.px(24)

        Column {
            width: UiScale.px(322)
            spacing: UiScale.px(14)

            GallerySection {
                width: parent.width
                title: "ChannelRow"
                flowSpacing: UiScale.px(5) // 7.1 below each row
                ChannelRow { width: parent.width; name: "Globo SP HD"; logoUrl: page.logo(0); favourite: true }
                ChannelRow { width: parent.width; name: "⚽ Esporte Clube Brasil FHD"; logoUrl: page.logo(1); selected: true }
                ChannelRow { width: parent.width; name: "Canal de Filmes e Séries com um nome bem comprido 4K"; logoUrl: page.logo(2) }
                ChannelRow { width: parent.width; name: "Sem logotipo"; logoUrl: "" }
            }
            GallerySection {
                width: parent.width
                title: "CategoryRow"
                flowSpacing: UiScale.px(6) // 8.52 below each row
                CategoryRow { width: parent.width; name: "Continuar"; icon: "clock" }
                CategoryRow { width: parent.width; name: "Favoritos"; icon: "heart-vazado"; selected: true }
                CategoryRow { width: parent.width; name: "🎬\uFE0F  Filmes  de  Ação ⭐"; icon: "tv" }
                Row {
                    width: parent.width
                    spacing: UiScale.px(6)
                    CategoryRow { width: (parent.width - parent.spacing) / 2; name: "Filmes (128)"; centred: true; selected: true }
                    CategoryRow { width: (parent.width - parent.spacing) / 2; name: "Séries (64)"; centred: true }
                }
            }
        }

        Column {
            width: UiScale.px(322)
            spacing: UiScale.px(14)

            GallerySection {
                width: parent.width
                title: "SettingsRow"
                SettingsRow { width: parent.width; icon: "lock"; title: "Controle parental"; subtitle: "Altere o PIN dos conteúdos adultos" }
                SettingsRow { width: parent.width; icon: "wifi"; title: "Teste de conexão"; subtitle: "Meça a velocidade da sua internet" }
            }
            GallerySection {
                width: parent.width
                title: "SectionMenuItem"
                flowSpacing: UiScale.px(2) // 2.84 below each entry
                SectionMenuItem { width: parent.width; icon: "skip-forward"; title: "Pular abertura"; value: "Ligado · 90 s"; current: true }
                SectionMenuItem { width: parent.width; icon: "globe"; title: "DNS do servidor"; value: "Principal" }
                SectionMenuItem { width: parent.width; icon: "exit"; title: "Sair" }
            }
            GallerySection {
                width: parent.width
                title: "TextTile · ChoiceChip"
                TextTile { label: "Salvar novo PIN" }
                TextTile { label: "Restaurar padrão" }
                ChoiceChip { label: "Desligado" }
                ChoiceChip { label: "90 s"; chosen: true }
                ChoiceChip { label: "Principal"; chosen: true; inUse: true }
            }
        }

        Column {
            width: UiScale.px(322)
            spacing: UiScale.px(14)

            GallerySection {
                width: parent.width
                title: "ActionButton · DetailActionButton"
                ActionButton { icon: "play"; label: "Assistir"; primary: true }
                ActionButton { icon: "refresh"; label: "Tentar de novo" }
                DetailActionButton { icon: "play-cheio"; label: "Continuar - faltam 42m"; primary: true }
                DetailActionButton { icon: "heart-on"; label: "Favorito"; highlighted: true }
                DetailActionButton { icon: "heart-vazado"; label: "Favoritar" }
            }
            GallerySection {
                width: parent.width
                title: "OverlayButton · IconTileButton · Badge"
                OverlayButton { icon: "arrow-left"; label: "Voltar"; toolTip: "Voltar" }
                OverlayButton { icon: "captions"; toolTip: "Legendas" }
                OverlayButton { icon: "gauge"; active: true; toolTip: "Velocidade" }
                OverlayButton { icon: "pause-cheio"; large: true }
                IconTileButton { icon: "user"; toolTip: "Conta" }
                IconTileButton { icon: "refresh"; toolTip: "Atualizar catálogo" }
                IconTileButton { icon: "exit"; toolTip: "Sair" }
                Badge { text: "Vence em 12 dias" }
            }
            GallerySection {
                width: parent.width
                title: "DialogButton · SegmentedPill · BackButtonBar"
                DialogButton { width: UiScale.px(100); label: "Confirmar"; primary: true }
                DialogButton { width: UiScale.px(100); label: "Cancelar" }
                DialogButton { width: UiScale.px(100); label: "Salvar"; enabled: false }
                SegmentedPill { options: ["SD", "HD", "FHD", "4K"]; current: "FHD"; onChosen: (v) => current = v }
                BackButtonBar { width: UiScale.px(144) }
            }
            GallerySection {
                width: parent.width
                title: "SearchField"
                SearchField { width: parent.width; hint: "Buscar canal..." }
                SearchField { width: parent.width; hint: "Buscar filme..."; text: "matrix" }
            }
        }
    }

    T.ScrollBar.vertical: ThemedScrollBar {}
}
