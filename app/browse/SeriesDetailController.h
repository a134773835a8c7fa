#pragma once

#include "account/AppScope.h"
#include "parts/DetailFactModel.h"
#include "library/ProgressStore.h"
#include "parts/EpisodeNavigator.h"
#include "text/TitleDetails.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

/// The series page's state: the episodes and details (from memory or fetched), the watch progress of
/// every episode (read again on every progress change), the episode watched last and the favourite
/// button. The seasons and episode cards are its `navigator`'s.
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
    Q_PROPERTY(DetailFactModel *facts READ facts CONSTANT)
    Q_PROPERTY(EpisodeNavigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY progressChanged)
    Q_PROPERTY(bool favourite READ isFavourite NOTIFY favouriteChanged)

public:
    static constexpr std::chrono::milliseconds backdropWarmUp{2500};
    static constexpr std::chrono::milliseconds otherStillsWarmUp{120'000};

    explicit SeriesDetailController(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    const CatalogItem &item() const { return m_item; }
    void setItem(const CatalogItem &item);
    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    void setItemValue(const QVariant &item);

    QString title() const;
    QString poster() const { return m_item.icon().value_or(QString()); }
    bool episodesKnown() const { return m_episodesKnown; }
    const QList<Episode> &episodes() const;
    QString error() const { return m_error; }
    QString backdrop() const { return m_details.backdrop.value_or(QString()); }
    QString plot() const { return m_details.plot.value_or(QString()); }
    DetailFactModel *facts() const { return m_facts; }
    EpisodeNavigator *navigator() const { return m_navigator; }
    /// "Continuar T2 E3" for the episode watched last, else "Assistir" when there is an episode to
    /// play, else empty (no button).
    QString playLabel() const;
    bool isFavourite() const;
    /// The episode watched most recently, if any.
    std::optional<Episode> lastWatched() const;

    Q_INVOKABLE void start();
    /// A season chip (see EpisodeNavigator::chooseSeason); it cancels the jump to the season watched last.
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
        m_navigator->setSeasonWarmUp(season);
    }

Q_SIGNALS:
    void scopeChanged();
    void itemChanged();
    void episodesChanged();
    void progressChanged();
    void favouriteChanged();

private:
    void setInfo(const QList<Episode> &episodes, const TitleDetails &details);
    void showProgress(bool jumpToLastSeason);
    void updateFacts();
    std::optional<Episode> playTarget() const;
    QVariant requestFor(const Episode &episode) const;

    QPointer<AppScope> m_scope;
    CatalogItem m_item;
    bool m_episodesKnown = false;
    TitleDetails m_details;
    QString m_error;
    ProgressMap m_progress;
    bool m_jumpAtNextSave = false;
    bool m_otherStillsFetched = false;
    bool m_started = false;
    std::chrono::milliseconds m_backdropWarmUp = backdropWarmUp;
    DetailFactModel *m_facts;
    EpisodeNavigator *m_navigator;
};
