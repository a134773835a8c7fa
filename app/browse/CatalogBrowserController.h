#pragma once

#include "account/AppScope.h"
#include "browse/CategoryListModel.h"
#include "parts/BrowserStart.h"
#include "parts/TitleGridModel.h"
#include "catalog/Catalog.h"
#include "settings/PinPrompt.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <utility>

/// The rules of the movies and series browser: loading the catalog of its kind (with a forced reload
/// from the error view), the category chosen at first, a clicked category highlighted at once and
/// shown once its first covers are fetched (a later click overtakes it), search over the whole catalog
/// from 2 characters, the "Continuar" and "Favoritos" pseudo-categories, adult categories behind the
/// PIN, and the text shown when the grid is empty. UI thread; testable without a window.
class CatalogBrowserController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    /// 1 movies, 2 series (CatalogKind's values); fixed once the screen starts.
    Q_PROPERTY(int kind READ kindValue WRITE setKindValue NOTIFY kindChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadStateChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadStateChanged)
    Q_PROPERTY(QString error READ error NOTIFY loadStateChanged)
    Q_PROPERTY(QString selected READ selected NOTIFY selectionChanged)
    Q_PROPERTY(QString pending READ pending NOTIFY selectionChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ isSearching NOTIFY gridChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY gridChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY kindChanged)
    Q_PROPERTY(CategoryListModel *categories READ categories CONSTANT)
    Q_PROPERTY(TitleGridModel *grid READ grid CONSTANT)
    /// Where an adult category asks for the PIN: the screen opens the dialog.
    Q_PROPERTY(PinPrompt *pinPrompt READ pinPrompt CONSTANT)

public:
    static constexpr QStringView favouritesId = BrowserStart::favouritesId;
    static constexpr QStringView continueId = u"@continuar";
    /// How many covers of a category are fetched before it shows, and how wide they are decoded.
    static constexpr int warmUpCovers = BrowserStart::warmUpCovers;
    static constexpr int coverDecodeWidth = BrowserStart::coverDecodeWidth;
    static constexpr std::chrono::milliseconds firstLoadWarmUp{1500};
    static constexpr std::chrono::milliseconds categoryWarmUp{700};

    explicit CatalogBrowserController(QObject *parent = nullptr);
    ~CatalogBrowserController() override;

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    CatalogKind kind() const { return m_kind; }
    void setKind(CatalogKind kind);
    int kindValue() const { return int(m_kind); }
    void setKindValue(int kind);

    bool isLoaded() const { return !m_catalog.isNull(); }
    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    QString selected() const { return m_selected; }
    QString pending() const { return m_pending; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool isSearching() const;
    QString emptyText() const { return m_emptyText; }
    QString searchHint() const;
    const Catalog &catalog() const { return m_catalog; }

    CategoryListModel *categories() const { return m_categories; }
    TitleGridModel *grid() const { return m_grid; }
    PinPrompt *pinPrompt() const { return m_pinPrompt; }

    /// Loads the catalog when there is neither a catalog nor an error yet (the screen's first showing).
    Q_INVOKABLE void start();
    /// Loads the catalog; `force` bypasses the store's memory and file caches.
    Q_INVOKABLE void load(bool force = false);
    /// Shows a category or pseudo-category (after its covers are fetched, unless overtaken).
    Q_INVOKABLE void selectCategory(const QString &id);
    /// A click on a category row: an adult category asks for the PIN (through `pinPrompt`) first.
    Q_INVOKABLE void clickCategory(const QString &id);
    /// Reads the titles in progress again (after a page opened from here closes).
    Q_INVOKABLE void refreshProgress();

    /// The first category whose name is not adult; "@favoritos" when there is none.
    static QString defaultCategory(const Catalog &catalog) { return BrowserStart::defaultCategory(catalog); }

    /// Shorter cover warm-ups (tests).
    void setWarmUpLimitsForTests(std::chrono::milliseconds firstLoad, std::chrono::milliseconds category)
    {
        m_firstLoadWarmUp = firstLoad;
        m_categoryWarmUp = category;
    }
    /// The load as a task (tests await it).
    QCoro::Task<void> loadTask(bool force);
    /// selectCategory as a task (tests await it).
    QCoro::Task<void> selectTask(QString id);

Q_SIGNALS:
    void scopeChanged();
    void kindChanged();
    void loadStateChanged();
    void selectionChanged();
    void queryChanged();
    void gridChanged();
    /// The grid shows another category: it goes back to its top.
    void gridScrollResetRequested();

private:
    void rebuildGrid(bool force = false);
    void updateHighlight();
    bool guardAdultSelection();
    QCoro::Task<void> warmUpCategory(Catalog catalog, QString id, std::chrono::milliseconds limit);
    /// Shows the search once the catalog's folded names are built, if the catalog is still shown.
    QCoro::Task<void> searchWhenReady(QFuture<void> ready, const void *catalog);

    QPointer<AppScope> m_scope;
    CatalogKind m_kind = CatalogKind::filmes;
    Catalog m_catalog;
    bool m_loading = false;
    QString m_error;
    QString m_selected;
    QString m_pending;
    QString m_query;
    QString m_emptyText;
    QString m_shownView; // what the grid shows now, so unrelated redraws keep its scroll position
    QList<std::pair<CatalogItem, double>> m_inProgress;
    quint64 m_selectGeneration = 0;
    quint64 m_loadGeneration = 0;
    std::chrono::milliseconds m_firstLoadWarmUp = firstLoadWarmUp;
    std::chrono::milliseconds m_categoryWarmUp = categoryWarmUp;
    CategoryListModel *m_categories;
    TitleGridModel *m_grid;
    PinPrompt *m_pinPrompt;
};
