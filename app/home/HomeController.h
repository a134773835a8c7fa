#pragma once

#include "account/AppScope.h"
#include "parts/TitleGridModel.h"
#include "catalog/Catalog.h"
#include "home/HomeModels.h"
#include "library/ProgressStore.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

/// The rules of the "Início" page: loading both catalogs (or taking what the catalog preparation
/// already loaded), the hero titles and their prefetch before each move, the titles in progress
/// (re-read after every playback, progress change, load and showing of the page), the ranked rows, and
/// the streaming row. UI thread; testable without a window.
class HomeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadStateChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadStateChanged)
    Q_PROPERTY(QString error READ error NOTIFY loadStateChanged)
    Q_PROPERTY(int heroIndex READ heroIndex NOTIFY heroIndexChanged)
    Q_PROPERTY(HeroSlideModel *heroes READ heroes CONSTANT)
    Q_PROPERTY(ContinueCardModel *continueCards READ continueCards CONSTANT)
    Q_PROPERTY(TitleGridModel *recentMovies READ recentMovies CONSTANT)
    Q_PROPERTY(TitleGridModel *recentSeries READ recentSeries CONSTANT)
    Q_PROPERTY(StreamingProviderModel *providers READ providers CONSTANT)

public:
    static constexpr std::chrono::milliseconds warmUpLimit{2500};
    static constexpr std::chrono::milliseconds heroPrefetchLimit{2500};
    static constexpr std::chrono::milliseconds backgroundDelay{1500};
    static constexpr std::chrono::seconds sectionCoversLimit{60};
    static constexpr int continueCoversAhead = 6;
    static constexpr int continueCoverWidth = 520;
    static constexpr int recentCoversAhead = 8;
    static constexpr int recentCoverWidth = 260;
    static constexpr int backdropWidth = 1280;
    static constexpr int logoWidth = 800;

    explicit HomeController(QObject *parent = nullptr);
    ~HomeController() override;

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    bool isLoaded() const { return !m_movies.isNull() && !m_series.isNull(); }
    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    int heroIndex() const { return m_heroIndex; }
    HeroSlideModel *heroes() const { return m_heroes; }
    ContinueCardModel *continueCards() const { return m_continue; }
    TitleGridModel *recentMovies() const { return m_recentMovies; }
    TitleGridModel *recentSeries() const { return m_recentSeries; }
    StreamingProviderModel *providers() const { return m_providers; }
    const Catalog &movies() const { return m_movies; }
    const Catalog &series() const { return m_series; }

    /// The page's first showing: takes the prepared result, or loads.
    Q_INVOKABLE void start();
    /// Loads both catalogs (not forced) and warms the first pictures.
    Q_INVOKABLE void load();
    /// Reads the titles in progress again.
    Q_INVOKABLE void refreshContinue();
    /// Fetches what hero title `index` shows, then shows it.
    Q_INVOKABLE void moveHero(int index);
    /// The catalog item of a hero title (for openTitle).
    Q_INVOKABLE QVariant heroItem(int index) const;
    /// The player request that resumes a "Continue Assistindo" card.
    Q_INVOKABLE QVariant continueRequest(int row) const;

    QCoro::Task<void> loadTask();
    QCoro::Task<void> moveHeroTask(int index);

    /// The home warm-up of the catalog preparation: the same load, its result kept for the page of
    /// `scope`, which takes it once.
    static QCoro::Task<void> prepareForShell(QPointer<AppScope> scope);
    /// Whether a prepared result waits for `scope`'s page (tests).
    static bool hasPrepared(const AppScope *scope);

    /// Shorter warm-up limits and no background work (tests).
    void setLimitsForTests(std::chrono::milliseconds warmUp, bool background)
    {
        m_warmUpLimit = warmUp;
        m_background = background;
    }

Q_SIGNALS:
    void scopeChanged();
    void loadStateChanged();
    void heroIndexChanged();
    /// The lists were rebuilt (hero, rows, continue).
    void contentChanged();

private:
    struct Loaded
    {
        Catalog movies;
        Catalog series;
        bool ok = false;
    };
    static QCoro::Task<Loaded> loadSteps(QPointer<AppScope> scope);
    static QCoro::Task<void> warmFirstPictures(QPointer<AppScope> scope, Loaded loaded, std::chrono::milliseconds limit);
    static QCoro::Task<void> heroPrefetch(QPointer<AppScope> scope, CatalogItem item);
    static HeroSlide slideFor(const AppScope *scope, const CatalogItem &item);

    void adopt(const Catalog &movies, const Catalog &series);
    void rebuildLists();
    void startBackgroundWork();
    void warmSectionCovers();
    bool hideAdult() const;

    QPointer<AppScope> m_scope;
    Catalog m_movies;
    Catalog m_series;
    bool m_loading = false;
    bool m_startWanted = false;
    QString m_error;
    int m_heroIndex = 0;
    quint64 m_loadGeneration = 0;
    quint64 m_heroGeneration = 0;
    std::chrono::milliseconds m_warmUpLimit = warmUpLimit;
    bool m_background = true;
    HeroSlideModel *m_heroes;
    ContinueCardModel *m_continue;
    TitleGridModel *m_recentMovies;
    TitleGridModel *m_recentSeries;
    StreamingProviderModel *m_providers;
};
