/*
 * Turns the episodes of one season into display-ready cards and serves them as rows. cardsOf does
 * all formatting and progress arithmetic up front, so rowData only hands out stored fields, and a
 * change in progress or in the playing episode needs new cards passed to setCards.
 */
#include "parts/EpisodeCardModel.h"

#include "text/TitleText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QVariant EpisodeCardModel::rowData(int row, int role) const
{
    const EpisodeCard &card = m_cards.at(row);
    switch (role) {
    case IdRole:
        return card.id;
    case NumberRole:
        return card.number;
    case TitleRole:
        return card.title;
    case StillRole:
        return card.still;
    case DurationRole:
        return card.duration;
    case PlayingRole:
        return card.playing;
    case ProgressRole:
        return card.progress;
    default:
        return {};
    }
}

QHash<int, QByteArray> EpisodeCardModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
        {IdRole, "episodeId"},       {NumberRole, "number"},   {TitleRole, "title"},       {StillRole, "still"},
        {DurationRole, "duration"}, {PlayingRole, "playing"}, {ProgressRole, "progress"},
    };
    return names;
}

void EpisodeCardModel::setCards(QList<EpisodeCard> cards)
{
    // Rows are matched by id alone, so a card whose progress or playing mark changed still counts
    // as the same episode.
    updateRows(m_cards, std::move(cards), [](const EpisodeCard &a, const EpisodeCard &b) { return a.id == b.id; });
}

QList<EpisodeCard> EpisodeCardModel::cardsOf(const QList<Episode> &episodes, int season, const QString &playingId,
                                             const ProgressMap &progress)
{
    QList<EpisodeCard> cards;
    for (const Episode &episode : episodes) {
        if (episode.season != season)
            continue;
        EpisodeCard card;
        card.id = episode.id;
        // Pads to at least two digits: 5 gives "E05", 12 gives "E12" and 105 gives "E105".
        card.number = u"E%1"_s.arg(episode.episodeNumber, 2, 10, QLatin1Char('0'));
        card.title = cleanEpisodeTitle(episode.title, episode.episodeNumber);
        card.still = episode.still && !isPlaceholderImage(*episode.still) ? *episode.still : QString();
        card.duration = episode.duration.value_or(QString());
        // An empty playing id marks no card, even if an episode's own id is empty.
        card.playing = !playingId.isEmpty() && episode.id == playingId;
        // Without an entry the card keeps its default of -1, which differs from 0.0 for an entry
        // with no usable duration. Position 30 of 120 gives 0.25, and 130 of 120 is clamped to
        // 1.0.
        if (const std::optional<ProgressEntry> entry = progress.value(ProgressStore::episodeKey(episode.id))) {
            card.progress = entry->duration < 1
                                ? 0.0
                                : std::clamp(double(entry->position) / double(entry->duration), 0.0, 1.0);
        }
        cards.append(card);
    }
    return cards;
}
