/*
 * Turns a list of episodes into one row per distinct season and keeps one season marked as chosen.
 * Both setters meet in m_chosen: setChosen stores the number even when no chip has it, and
 * setEpisodes marks the rebuilt chips from it, so they may be called in either order. A changed
 * season list resets the model, while a changed choice only reports single rows.
 */
#include "playback/SeasonChipModel.h"

#include <algorithm>

SeasonChipModel::SeasonChipModel(QObject *parent) : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::modelReset, this, &SeasonChipModel::countChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &SeasonChipModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &SeasonChipModel::countChanged);
}

int SeasonChipModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant SeasonChipModel::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const SeasonChip &chip = m_chips.at(index.row());
    switch (role) {
    case SeasonRole:
        return chip.season;
    case ChosenRole:
        return chip.chosen;
    default:
        return {};
    }
}

QHash<int, QByteArray> SeasonChipModel::roleNames() const
{
    static const QHash<int, QByteArray> names{{SeasonRole, "season"}, {ChosenRole, "chosen"}};
    return names;
}

QList<int> SeasonChipModel::seasonsOf(const QList<Episode> &episodes)
{
    QList<int> numbers;
    for (const Episode &episode : episodes) {
        // Episodes of seasons 2, 1, 2 give 2, 1 here and 1, 2 after the sort.
        if (!numbers.contains(episode.season))
            numbers.append(episode.season);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void SeasonChipModel::setEpisodes(const QList<Episode> &episodes)
{
    QList<SeasonChip> chips;
    for (int season : seasonsOf(episodes))
        chips.append(SeasonChip{season, season == m_chosen});
    // The marks in both lists follow m_chosen, so a difference can only come from the seasons
    // themselves.
    if (chips == m_chips)
        return;
    beginResetModel();
    m_chips = std::move(chips);
    endResetModel();
}

void SeasonChipModel::setChosen(int season)
{
    m_chosen = season;
    for (qsizetype row = 0; row < m_chips.size(); ++row) {
        SeasonChip &chip = m_chips[row];
        const bool chosen = chip.season == season;
        // Going from season 1 to 3 therefore signals those two rows and no other.
        if (chip.chosen == chosen)
            continue;
        chip.chosen = chosen;
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed, {ChosenRole});
    }
}
