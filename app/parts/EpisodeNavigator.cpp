/*
 * Keeps the season chips and episode cards in step with one episode list, the shown season and the
 * watch progress. New episodes or progress are stored and the cards rebuilt at once. A season
 * choice instead marks its chip first, awaits the warm-up of that season's stills and only then
 * shows the cards, unless a newer choice has taken over meanwhile.
 */
#include "parts/EpisodeNavigator.h"

#include "text/TitleText.h"

EpisodeNavigator::EpisodeNavigator(QObject *parent) : QObject(parent)
{
    setWarmUp({});
}

void EpisodeNavigator::setWarmUp(WarmUp warmUp)
{
    if (!warmUp) {
        // The arguments come by value and nothing is captured, so they live in the coroutine frame
        // and outlast the suspension.
        warmUp = [](QList<CoverRequest> stills, std::chrono::milliseconds limit,
                    QPointer<QObject> context) -> QCoro::Task<void> {
            co_await CoverPipeline::instance().warmUp(std::move(stills), limit, context);
        };
    }
    m_warmUp = std::move(warmUp);
}

void EpisodeNavigator::setEpisodes(const QList<Episode> &episodes)
{
    m_episodes = episodes;
    m_seasons.setEpisodes(episodes);
    m_seasons.setChosen(chosenSeason());
    updateCards();
}

std::optional<Episode> EpisodeNavigator::episodeAt(const QString &id, int step) const
{
    if (id.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < m_episodes.size(); ++i) {
        if (m_episodes.at(i).id != id)
            continue;
        const qsizetype target = i + step;
        if (target < 0 || target >= m_episodes.size())
            return std::nullopt;
        return m_episodes.at(target);
    }
    return std::nullopt;
}

std::optional<Episode> EpisodeNavigator::episodeOfCard(int row) const
{
    if (row < 0 || row >= m_cards.cards().size())
        return std::nullopt;
    // Cards hold one season only, so a row is no index into m_episodes; the id bridges the two.
    return episodeAt(m_cards.cards().at(row).id);
}

void EpisodeNavigator::setProgress(const ProgressMap &progress, const QString &markedEpisodeId)
{
    m_progress = progress;
    m_markedEpisodeId = markedEpisodeId;
    updateCards();
}

void EpisodeNavigator::updateCards()
{
    m_cards.setCards(EpisodeCardModel::cardsOf(m_episodes, m_season, m_markedEpisodeId, m_progress));
}

void EpisodeNavigator::showSeason(int season)
{
    const bool changed = season != m_season;
    m_season = season;
    m_seasons.setChosen(chosenSeason());
    updateCards();
    Q_EMIT seasonChanged();
    if (changed)
        Q_EMIT railResetRequested();
}

void EpisodeNavigator::chooseSeason(int season)
{
    chooseSeasonTask(season);
}

QCoro::Task<bool> EpisodeNavigator::chooseSeasonTask(int season)
{
    if (showsOnly(season))
        co_return false;
    QPointer<EpisodeNavigator> self(this);
    // Choosing season 2 and then 3 quickly gives, say, generations 1 and 2; the first task resumes
    // holding 1, sees 2 and leaves the state to the second.
    const quint64 generation = ++m_choiceGeneration;
    m_pendingSeason = season;
    m_seasons.setChosen(season);
    Q_EMIT seasonChanged();
    co_await warmUp(stillsOf(season), m_seasonWarmUp);
    // The navigator may be destroyed during the await, so self is tested before any member is
    // read.
    if (!self || generation != m_choiceGeneration)
        co_return false;
    // Cleared before showSeason, whose chosenSeason call and seasonChanged signal would otherwise
    // still report a pending switch.
    m_pendingSeason.reset();
    showSeason(season);
    // showSeason requests no rail reset when the season is the one already shown, as when a user
    // returns to it mid-switch.
    Q_EMIT railResetRequested();
    co_return true;
}

QList<CoverRequest> EpisodeNavigator::stillsWhere(const std::function<bool(int)> &seasonMatches) const
{
    QList<CoverRequest> stills;
    for (const Episode &episode : m_episodes) {
        if (seasonMatches(episode.season) && episode.still && !isPlaceholderImage(*episode.still))
            stills.append({*episode.still, StillDecodeWidth});
    }
    return stills;
}

QList<CoverRequest> EpisodeNavigator::stillsOf(int season) const
{
    return stillsWhere([season](int other) { return other == season; });
}

QList<CoverRequest> EpisodeNavigator::stillsBesides(int season) const
{
    return stillsWhere([season](int other) { return other != season; });
}

QCoro::Task<void> EpisodeNavigator::warmUp(QList<CoverRequest> stills, std::chrono::milliseconds limit)
{
    co_await m_warmUp(std::move(stills), limit, QPointer<QObject>(this));
}
