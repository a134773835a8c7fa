#pragma once

#include "library/ProgressStore.h"
#include "parts/EpisodeCardModel.h"
#include "parts/SeasonChipModel.h"
#include "text/TitleDetails.h"
#include "ui/CoverPipeline.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

/// The seasons and episode cards of a series, as the series page and the player's episode panel show
/// them: the season shown, a season being switched to while its stills are fetched (a later choice
/// overtakes it), and the cards of the season shown with one episode marked and the watch progress of
/// each.
///
/// The page owning it fills in the episodes, the progress and the marked episode; the chips and cards
/// follow.
class EpisodeNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages own their episode navigator")
    Q_PROPERTY(int season READ season NOTIFY seasonChanged)
    Q_PROPERTY(int pendingSeason READ pendingSeason NOTIFY seasonChanged)
    Q_PROPERTY(int chosenSeason READ chosenSeason NOTIFY seasonChanged)
    Q_PROPERTY(SeasonChipModel *seasons READ seasons CONSTANT)
    Q_PROPERTY(EpisodeCardModel *cards READ cards CONSTANT)

public:
    /// The width episode stills are decoded at, in the warm-up and on the cards alike (one cache entry).
    enum Size { StillDecodeWidth = 400 };
    Q_ENUM(Size)

    static constexpr std::chrono::milliseconds defaultSeasonWarmUp{2500};

    /// Fetches pictures ahead, giving up after the limit; the cover pipeline's unless replaced.
    using WarmUp = std::function<QCoro::Task<void>(QList<CoverRequest>, std::chrono::milliseconds, QPointer<QObject>)>;

    explicit EpisodeNavigator(QObject *parent = nullptr);

    void setWarmUp(WarmUp warmUp);
    /// How long a season choice waits for its stills.
    void setSeasonWarmUp(std::chrono::milliseconds limit) { m_seasonWarmUp = limit; }

    const QList<Episode> &episodes() const { return m_episodes; }
    /// The episodes of the series (the chips follow; the season shown stays until showSeason).
    void setEpisodes(const QList<Episode> &episodes);
    /// The episode `id`, and the one `step` places from it in the series' order; none for an unknown
    /// id or past either end.
    std::optional<Episode> episodeAt(const QString &id, int step = 0) const;
    /// The episode of the card in `row`; none for a row that does not exist.
    std::optional<Episode> episodeOfCard(int row) const;
    const ProgressMap &progress() const { return m_progress; }
    /// The watch progress on the cards and the episode marked as playing (or watched last).
    void setProgress(const ProgressMap &progress, const QString &markedEpisodeId);

    /// The season whose cards show.
    int season() const { return m_season; }
    /// The season being switched to, 0 when none.
    int pendingSeason() const { return m_pendingSeason.value_or(0); }
    /// The season whose chip is marked: the one being switched to, else the one shown.
    int chosenSeason() const { return m_pendingSeason.value_or(m_season); }
    /// Whether `season` is shown and no other is being switched to: choosing it does nothing.
    bool showsOnly(int season) const { return season == m_season && !m_pendingSeason; }
    SeasonChipModel *seasons() { return &m_seasons; }
    EpisodeCardModel *cards() { return &m_cards; }

    /// Shows the cards of `season` at once.
    void showSeason(int season);
    /// A season chip: marks it at once, shows its cards once their stills are fetched (or the warm-up
    /// gave up). Nothing happens for the season shown.
    Q_INVOKABLE void chooseSeason(int season);
    /// As chooseSeason; true when the season was shown (not overtaken by a later choice).
    QCoro::Task<bool> chooseSeasonTask(int season);

    /// The real stills of the episodes of `season` (placeholders left out).
    QList<CoverRequest> stillsOf(int season) const;
    /// The real stills of every other season.
    QList<CoverRequest> stillsBesides(int season) const;
    /// Fetches `stills` ahead for at most `limit`.
    QCoro::Task<void> warmUp(QList<CoverRequest> stills, std::chrono::milliseconds limit);

Q_SIGNALS:
    void seasonChanged();
    /// The cards show another season: a rail showing them goes back to its start.
    void railResetRequested();

private:
    QList<CoverRequest> stillsWhere(const std::function<bool(int)> &seasonMatches) const;
    void updateCards();

    WarmUp m_warmUp;
    std::chrono::milliseconds m_seasonWarmUp = defaultSeasonWarmUp;
    QList<Episode> m_episodes;
    ProgressMap m_progress;
    QString m_markedEpisodeId;
    int m_season = 0;
    std::optional<int> m_pendingSeason;
    quint64 m_choiceGeneration = 0;
    SeasonChipModel m_seasons;
    EpisodeCardModel m_cards;
};
