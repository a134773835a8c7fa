/*
 * Turns an episode list into one chip per season and tracks which chip is chosen; rows are served
 * by role.
 */
#include "parts/SeasonChipModel.h"

#include <algorithm>

QVariant SeasonChipModel::rowData(int row, int role) const
{
    const SeasonChip &chip = m_chips.at(row);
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
    resetRows(m_chips, std::move(chips));
}

void SeasonChipModel::setChosen(int season)
{
    // Kept even when no chip matches, so a later setEpisodes can mark the season once it appears.
    m_chosen = season;
    for (qsizetype row = 0; row < m_chips.size(); ++row)
        replaceRow(m_chips, row, SeasonChip{m_chips.at(row).season, m_chips.at(row).season == season}, {ChosenRole});
}
