/*
 * Builds the episode cards of one season and shows them as list rows. cardsOf turns episodes and
 * progress into plain cards without touching the model; setCards then compares such cards with the
 * rows on show and either resets the model or updates single rows in place.
 */
#include "playback/EpisodeCardModel.h"

#include "text/TitleText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

EpisodeCardModel::EpisodeCardModel(QObject *parent) : QAbstractListModel(parent)
{
    // The reset in setCards reaches count through modelReset; updates in place keep the number of
    // rows, so they need no signal.
    connect(this, &QAbstractItemModel::modelReset, this, &EpisodeCardModel::countChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &EpisodeCardModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &EpisodeCardModel::countChanged);
}

int EpisodeCardModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a card, which has no children.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant EpisodeCardModel::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const EpisodeCard &card = m_cards.at(index.row());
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
    // Only ids and their order count here, so a moved progress bar or mark still passes as the
    // same episodes. The size test comes first because std::equal would otherwise read past the
    // end of a shorter m_cards.
    const bool sameEpisodes =
        cards.size() == m_cards.size()
        && std::equal(cards.cbegin(), cards.cend(), m_cards.cbegin(),
                      [](const EpisodeCard &a, const EpisodeCard &b) { return a.id == b.id; });
    if (!sameEpisodes) {
        beginResetModel();
        m_cards = std::move(cards);
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < cards.size(); ++row) {
        if (cards.at(row) == m_cards.at(row))
            continue;
        m_cards[row] = cards.at(row);
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }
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
        // Pads to two digits: 5 becomes E05, 12 becomes E12, and 100 stays E100.
        card.number = u"E%1"_s.arg(episode.episodeNumber, 2, 10, QLatin1Char('0'));
        card.title = cleanEpisodeTitle(episode.title, episode.episodeNumber);
        card.still = episode.still && !isPlaceholderImage(*episode.still) ? *episode.still : QString();
        card.duration = episode.duration.value_or(QString());
        // Without the first test, an empty playingId would mark an episode whose own id is empty.
        card.playing = !playingId.isEmpty() && episode.id == playingId;
        if (const std::optional<ProgressEntry> entry = progress.value(ProgressStore::episodeKey(episode.id))) {
            // Position 300 of 1200 gives 0.25, and 1300 of 1200 is clamped to 1. The test for a
            // duration below 1 keeps zero out of the division.
            card.progress = entry->duration < 1
                                ? 0.0
                                : std::clamp(double(entry->position) / double(entry->duration), 0.0, 1.0);
        }
        cards.append(card);
    }
    return cards;
}
