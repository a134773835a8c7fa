#pragma once

#include "account/AppScope.h"
#include "parts/DetailFactModel.h"
#include "library/ProgressStore.h"
#include "parts/EpisodeCardModel.h"
#include "parts/SeasonChipModel.h"
#include "text/TitleDetails.h"
#include "ui/CoverPipeline.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

/// The series page's state: the episodes and details (from memory or fetched), the season shown and a
/// season being switched to while its stills are fetched, the watch progress of every episode (read
/// again on every progress change), the episode watched last and the favourite button.
class SeriesDetailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QVariant item READ itemValue WRITE setItemValue NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QString poster READ poster NOTIFY itemChanged)
    Q_PROPERTY(bool episodesKnown READ episodesKnown NOTIFY episodesChanged)
    Q_PROPERTY(QString error READ error NOTIFY episodesChanged)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY episodesChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY episodesChanged)
    Q_PROPERTY(int season READ season NOTIFY seasonChanged)
    Q_PROPERTY(int pendingSeason READ pendingSeason NOTIFY seasonChanged)
    Q_PROPERTY(DetailFactModel *facts READ facts CONSTANT)
    Q_PROPERTY(SeasonChipModel *seasons READ seasons CONSTANT)
    Q_PROPERTY(EpisodeCardModel *episodes READ episodeCards CONSTANT)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY progressChanged)
    Q_PROPERTY(bool favourite READ isFavourite NOTIFY favouriteChanged)

public:
    static constexpr std::chrono::milliseconds backdropWarmUp{2500};
    static constexpr std::chrono::milliseconds seasonWarmUp{2500};
    static constexpr std::chrono::milliseconds otherStillsWarmUp{120'000};
    static constexpr int stillDecodeWidth = 400;

    explicit SeriesDetailController(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    const CatalogItem &item() const { return m_item; }
    void setItem(const CatalogItem &item);
    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    void setItemValue(const QVariant &item);

    QString title() const;
    QString poster() const { return m_item.icon().value_or(QString()); }
    bool episodesKnown() const { return m_episodes.has_value(); }
    const QList<Episode> &episodes() const;
    QString error() const { return m_error; }
    QString backdrop() const { return m_details.backdrop.value_or(QString()); }
    QString plot() const { return m_details.plot.value_or(QString()); }
    int season() const { return m_season; }
    /// The season being switched to, 0 when none.
    int pendingSeason() const { return m_pendingSeason.value_or(0); }
    DetailFactModel *facts() const { return m_facts; }
    SeasonChipModel *seasons() const { return m_seasons; }
    EpisodeCardModel *episodeCards() const { return m_cards; }
    /// "Continuar T2 E3" for the episode watched last, else "Assistir" when there is an episode to
    /// play, else empty (no button).
    QString playLabel() const;
    bool isFavourite() const;
    /// The episode watched most recently, if any.
    std::optional<Episode> lastWatched() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void selectSeason(int season);
    /// Reads the stored progress again; with `jumpToLastSeason` (the player above the page closed)
    /// shows the season watched last, now and once more at the next stored change: the player's page
    /// saves its last position while it is taken down, after the page below heard that it closed. A
    /// season chosen meanwhile cancels that second jump.
    Q_INVOKABLE void loadProgress(bool jumpToLastSeason = true);
    /// The request for the episode of the main button, invalid when there is none.
    Q_INVOKABLE QVariant playTargetRequest() const;
    /// The request for one episode, from its stored position.
    Q_INVOKABLE QVariant episodeRequest(const QString &episodeId) const;
    Q_INVOKABLE void toggleFavourite();

    QCoro::Task<void> startTask();
    QCoro::Task<void> selectSeasonTask(int season);
    void setWarmUpsForTests(std::chrono::milliseconds backdrop, std::chrono::milliseconds season)
    {
        m_backdropWarmUp = backdrop;
        m_seasonWarmUp = season;
    }

Q_SIGNALS:
    void scopeChanged();
    void itemChanged();
    void episodesChanged();
    void seasonChanged();
    void progressChanged();
    void favouriteChanged();
    /// The episode rail shows another season: it goes back to its start.
    void episodeRailResetRequested();

private:
    void setInfo(const QList<Episode> &episodes, const TitleDetails &details);
    void setSeason(int season);
    void showProgress(bool jumpToLastSeason);
    void updateCards();
    void updateFacts();
    /// The real stills of the episodes of `season`, or of every other season when `others`.
    QList<CoverRequest> stillsOf(int season, bool others) const;
    std::optional<Episode> playTarget() const;
    QVariant requestFor(const Episode &episode) const;

    QPointer<AppScope> m_scope;
    CatalogItem m_item;
    std::optional<QList<Episode>> m_episodes;
    TitleDetails m_details;
    QString m_error;
    int m_season = 0;
    std::optional<int> m_pendingSeason;
    quint64 m_seasonGeneration = 0;
    ProgressMap m_progress;
    bool m_jumpAtNextSave = false;
    bool m_otherStillsFetched = false;
    bool m_started = false;
    std::chrono::milliseconds m_backdropWarmUp = backdropWarmUp;
    std::chrono::milliseconds m_seasonWarmUp = seasonWarmUp;
    DetailFactModel *m_facts;
    SeasonChipModel *m_seasons;
    EpisodeCardModel *m_cards;
};
