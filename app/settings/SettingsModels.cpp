/*
 * Holds the rows behind the settings menu, the choice chips and the history tiles, and maps each
 * row's fields to the role names QML reads. Menu rows and tiles are fixed at construction and
 * afterwards just their texts change, while chip lists are replaced as a whole. Row positions
 * carry meaning: the menu rows follow SettingsController::Section, and HistoryTileModel::update()
 * addresses tiles by index, so reordering either list means changing that code too.
 */
#include "settings/SettingsModels.h"

using namespace Qt::StringLiterals;

// ---- Sections ----

SettingsSectionModel::SettingsSectionModel(QObject *parent)
    : RowListModel(parent)
    , m_sections{
          {u"conta"_s, u"Conta"_s, u"SESSÃO"_s, u"user"_s, {}},
          {u"reproducao"_s, u"Pular Intro"_s, u"PLAYER"_s, u"skip-forward"_s, {}},
          {u"adulto"_s, u"Adulto"_s, u"BLOQUEIO"_s, u"lock"_s, {}},
          {u"rede"_s, u"Rede"_s, u"CONEXÃO"_s, u"wifi"_s, {}},
          {u"historico"_s, u"Histórico"_s, u"DADOS LOCAIS"_s, u"clock"_s, {}},
      }
{
}

QVariant SettingsSectionModel::rowData(int row, int role) const
{
    // QList::at() needs a valid index, so the row must lie within size().
    const Section &s = m_sections.at(row);
    switch (role) {
    case KeyRole: return s.key;
    case TitleRole:
    case Qt::DisplayRole: return s.title;
    case KickerRole: return s.kicker;
    case IconRole: return s.icon;
    case ValueRole: return s.value;
    default: return {};
    }
}

// These names are what QML delegates bind to; renaming one breaks the delegates that use it.
QHash<int, QByteArray> SettingsSectionModel::roleNames() const
{
    return {{KeyRole, "key"}, {TitleRole, "title"}, {KickerRole, "kicker"}, {IconRole, "icon"}, {ValueRole, "value"}};
}

void SettingsSectionModel::setValue(int row, const QString &value)
{
    // The edit is made on a copy and handed to replaceRow() with the one role that can differ, so
    // the stored row is not changed behind the model's back.
    Section section = m_sections.value(row);
    section.value = value;
    replaceRow(m_sections, row, section, {ValueRole});
}

// ---- Choices ----

QVariant ChoiceChipModel::rowData(int row, int role) const
{
    const Choice &c = m_choices.at(row);
    switch (role) {
    case LabelRole:
    case Qt::DisplayRole: return c.label;
    case ValueRole: return c.value;
    case ChosenRole: return c.chosen;
    default: return {};
    }
}

QHash<int, QByteArray> ChoiceChipModel::roleNames() const
{
    return {{LabelRole, "label"}, {ValueRole, "value"}, {ChosenRole, "chosen"}};
}

void ChoiceChipModel::setChoices(QList<Choice> choices)
{
    // Rows count as the same when label and value match; `chosen` is left out on purpose of the
    // comparison. Going from 30 s to 45 s therefore keeps the rows, and just the chosen mark
    // differs in two of them.
    updateRows(
        m_choices, std::move(choices),
        [](const Choice &a, const Choice &b) { return a.label == b.label && a.value == b.value; }, {ChosenRole});
}

// ---- History tiles ----

HistoryTileModel::HistoryTileModel(QObject *parent)
    : RowListModel(parent)
    , m_tiles{
          {Refresh, u"refresh"_s, u"Atualizar catálogo"_s, u"Remove dados temporários e recarrega o conteúdo"_s},
          {ClearMovies, u"movie"_s, {}, {}},
          {ClearSeries, u"series"_s, {}, {}},
          {ClearAll, u"trash"_s, {}, u"Remove filmes e séries de 'Continuar Assistindo'"_s},
      }
{
    // The clearing tiles are built with empty titles; this fills them before the first view reads
    // the model.
    update(0, 0, std::nullopt);
}

QString HistoryTileModel::actionName(Action action)
{
    switch (action) {
    case Refresh:
        return u"atualizar"_s;
    case ClearMovies:
        return u"filmes"_s;
    case ClearSeries:
        return u"series"_s;
    case ClearAll:
        return u"tudo"_s;
    }
    // Reached just by a value outside the enumeration; the switch has no default, so compilers can
    // warn about a newly added action.
    return {};
}

QVariant HistoryTileModel::rowData(int row, int role) const
{
    const Tile &t = m_tiles.at(row);
    switch (role) {
    case ActionRole: return int(t.action);
    case IconRole: return t.icon;
    case TitleRole:
    case Qt::DisplayRole: return t.title;
    case SubtitleRole: return t.subtitle;
    default: return {};
    }
}

QHash<int, QByteArray> HistoryTileModel::roleNames() const
{
    return {{ActionRole, "action"}, {IconRole, "icon"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}};
}

void HistoryTileModel::update(qsizetype movies, qsizetype episodes, std::optional<Action> justCleared)
{
    auto countLine = [](qsizetype count) {
        return count > 0 ? QString::number(count) + u" em andamento"_s : u"Nada pra limpar"_s;
    };
    QList<Tile> tiles = m_tiles;
    // An empty optional equals no action, so without a recent clearing each tile shows its normal
    // title.
    tiles[1].title = justCleared == ClearMovies ? u"Histórico de filmes limpo!"_s : u"Limpar histórico de filmes"_s;
    tiles[1].subtitle = countLine(movies);
    tiles[2].title = justCleared == ClearSeries ? u"Histórico de séries limpo!"_s : u"Limpar histórico de séries"_s;
    tiles[2].subtitle = countLine(episodes);
    // This tile's subtitle is fixed text from the constructor, unlike the two counted ones above.
    tiles[3].title = justCleared == ClearAll ? u"Histórico limpo!"_s : u"Limpar todo o histórico"_s;
    for (qsizetype i = 0; i < tiles.size(); ++i)
        replaceRow(m_tiles, i, tiles.at(i), {TitleRole, SubtitleRole});
}
