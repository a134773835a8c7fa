#pragma once

#include "parts/TitleGridModel.h"
#include "catalog/Catalog.h"
#include "home/HomeModels.h"
#include "home/StreamingProviders.h"

#include <QCoroTask>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class HomeController;

/// The rules of a streaming service's page: the titles of the user's catalogs the service carries
/// (cached, or asked for once the page opens), the movies / series switch (series first when the
/// service has only series), the genres by count, the search, and the text of an empty grid.
class ProviderPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("home/HomeController.h")
    Q_PROPERTY(HomeController *home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(QString providerKey READ providerKey WRITE setProviderKey NOTIFY providerChanged)
    Q_PROPERTY(QString label READ label NOTIFY providerChanged)
    Q_PROPERTY(QString logo READ logo NOTIFY providerChanged)
    Q_PROPERTY(QColor colour READ colour NOTIFY providerChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY providerChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY resultChanged)
    Q_PROPERTY(int kind READ kindValue WRITE setKindValue NOTIFY kindChanged)
    Q_PROPERTY(int movieCount READ movieCount NOTIFY resultChanged)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY resultChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY gridChanged)
    Q_PROPERTY(GenreListModel *genres READ genres CONSTANT)
    Q_PROPERTY(TitleGridModel *grid READ grid CONSTANT)

public:
    explicit ProviderPageController(QObject *parent = nullptr);
    ~ProviderPageController() override;

    HomeController *home() const;
    void setHome(HomeController *home);
    QString providerKey() const { return m_provider.key; }
    void setProviderKey(const QString &key);
    QString label() const { return m_provider.label; }
    QString logo() const { return m_provider.logoAsset; }
    QColor colour() const { return m_provider.colour; }
    QString searchHint() const { return QStringLiteral("Buscar em ") + m_provider.label + QStringLiteral("..."); }
    bool isLoaded() const { return m_result.has_value(); }
    CatalogKind kind() const { return m_kind; }
    int kindValue() const { return int(m_kind); }
    void setKindValue(int kind);
    int movieCount() const { return m_result ? int(m_result->movies.size()) : 0; }
    int seriesCount() const { return m_result ? int(m_result->series.size()) : 0; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString emptyText() const { return m_emptyText; }
    GenreListModel *genres() const { return m_genres; }
    TitleGridModel *grid() const { return m_grid; }

    /// The two catalogs searched (taken from the home page when it is set).
    void setCatalogs(const Catalog &movies, const Catalog &series);
    /// A click on a genre: filter by it, emptying the search.
    Q_INVOKABLE void selectGenre(int genre);
    Q_INVOKABLE QVariant item(int row) const { return m_grid->item(row); }

    /// Takes the cached titles at once or asks for them (started when provider and catalogs are set).
    QCoro::Task<void> startTask();

    /// Another source of titles (tests); set before the provider and catalogs.
    void setStreamingCatalogForTests(StreamingCatalog *catalog) { m_streaming = catalog; }
    /// Shows `matches` as if they had just arrived (tests).
    void takeResultForTests(const ProviderMatches &matches) { m_started = true; takeResult(matches); }

Q_SIGNALS:
    void homeChanged();
    void providerChanged();
    void resultChanged();
    void kindChanged();
    void queryChanged();
    void gridChanged();
    /// The grid shows another list: back to its top.
    void gridScrollResetRequested();

private:
    void maybeStart();
    void takeResult(const ProviderMatches &matches);
    void rebuild();

    StreamingCatalog &streaming() const { return m_streaming ? *m_streaming : StreamingCatalog::instance(); }

    QPointer<HomeController> m_home;
    StreamingCatalog *m_streaming = nullptr;
    StreamingProvider m_provider;
    Catalog m_movies;
    Catalog m_series;
    bool m_started = false;
    std::optional<ProviderMatches> m_result;
    CatalogKind m_kind = CatalogKind::filmes;
    std::optional<int> m_selectedGenre;
    QString m_query;
    QString m_emptyText;
    GenreListModel *m_genres;
    TitleGridModel *m_grid;
};
