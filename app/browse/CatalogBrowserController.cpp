/*
 * Loads one kind's catalog, fills the category list and the poster grid from it, and swaps the
 * grid as the user picks categories or types a search. Loading and choosing are coroutines: each
 * takes a new generation number and, after a wait, gives up when a later call has raised it or the
 * controller is gone. The grid is filled in rebuildGrid, which compares a key for the wanted view
 * with the one shown and skips equal ones unless forced. guardAdultSelection goes first where the
 * lock, the catalog or the selection changed, since it may move the selection and rebuild by
 * itself.
 */
#include "browse/CatalogBrowserController.h"

#include <QCoroFuture>

#include "account/AppScope.h"
#include "catalog/CatalogStore.h"
#include "library/FavouritesStore.h"
#include "library/ProgressStore.h"
#include "settings/ParentalLock.h"
#include "text/TitleSearch.h"
#include "ui/CoverPipeline.h"

#include "base/Logging.h"

#include <QCoroFuture>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

const QString loadFailure = u"Não foi possível baixar a lista do provedor."_s;

// These ids name no catalog category, so callers skip the name lookup, the cover warm-up and the
// PIN for them.
bool isPseudo(const QString &id)
{
    return id == CatalogBrowserController::favouritesId || id == CatalogBrowserController::continueId;
}

} // namespace

CatalogBrowserController::CatalogBrowserController(QObject *parent)
    : QObject(parent)
    , m_categories(new CategoryListModel(this))
    , m_grid(new TitleGridModel(this))
    , m_pinPrompt(new PinPrompt(this))
{
    // Forced, because the view key stays the favourites id while the titles behind it change.
    // During a search the grid shows hits instead, so it is left alone.
    connect(&FavouritesStore::instance(), &FavouritesStore::changed, this, [this] {
        if (m_selected == favouritesId && !isSearching())
            rebuildGrid(true);
    });
    // When the guard moves the selection it has already rebuilt the grid. Otherwise the same view
    // may now gain or lose adult titles, which its key does not show.
    connect(&ParentalLock::instance(), &ParentalLock::changed, this, [this] {
        if (!guardAdultSelection())
            rebuildGrid(true);
    });
}

CatalogBrowserController::~CatalogBrowserController() = default;

void CatalogBrowserController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

void CatalogBrowserController::setKind(CatalogKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
}

// Any value other than the series one falls back to movies: 2 gives series, while 1, 0 or 7 give
// movies.
void CatalogBrowserController::setKindValue(int kind)
{
    setKind(kind == int(CatalogKind::series) ? CatalogKind::series : CatalogKind::filmes);
}

QString CatalogBrowserController::searchHint() const
{
    return m_kind == CatalogKind::series ? u"Buscar série..."_s : u"Buscar filme..."_s;
}

bool CatalogBrowserController::isSearching() const
{
    return isSearchQuery(m_query);
}

void CatalogBrowserController::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    updateHighlight();
    rebuildGrid();
}

void CatalogBrowserController::start()
{
    if (m_catalog.isNull() && m_error.isEmpty() && !m_loading)
        load(false);
}

void CatalogBrowserController::load(bool force)
{
    loadTask(force);
}

QCoro::Task<void> CatalogBrowserController::loadTask(bool force)
{
    QPointer<CatalogBrowserController> self(this);
    QPointer<CatalogStore> store = m_scope ? m_scope->store() : nullptr;
    // A second load during a wait raises the counter, so only the newest one publishes its outcome
    // and clears m_loading. Without a store there is nothing to wait for and the load ends in the
    // error view.
    const quint64 generation = ++m_loadGeneration;
    m_error.clear();
    m_loading = true;
    Q_EMIT loadStateChanged();

    Catalog catalog;
    bool failed = !store;
    if (store) {
        try {
            auto fetching = store->fetchCatalog(m_kind, force);
            catalog = co_await std::move(fetching);
        } catch (const std::exception &failure) {
            qCWarning(lcBrowse).noquote() << u"erro: "_s + QString::fromUtf8(failure.what());
            failed = true;
        }
    }
    // The order matters: m_loadGeneration is a member and may be read only once `self` is known to
    // be alive.
    if (!self || generation != m_loadGeneration)
        co_return;
    if (failed) {
        // A failed reload replaces the whole screen by the error view, old catalog included.
        m_catalog = Catalog();
        m_error = loadFailure;
        m_loading = false;
        m_categories->setCatalog({});
        m_grid->clear();
        m_shownView.clear();
        Q_EMIT loadStateChanged();
        co_return;
    }

    // The first search (and the movies' first similar titles) would build these on this thread.
    prepareCatalogIndexes(catalog);
    m_inProgress = ProgressStore::instance().continueItems(m_kind, catalog);
    // `first` only picks whose covers to fetch. The selection is tested again after the wait, so a
    // category chosen meanwhile is kept.
    const QString first = m_selected.isEmpty() ? defaultCategory(catalog) : m_selected;
    co_await warmUpCategory(catalog, first, m_firstLoadWarmUp);
    if (!self || generation != m_loadGeneration)
        co_return;

    // Published only after the warm-up, so a reload leaves the old catalog and grid in use until
    // the new one can be shown.
    m_catalog = catalog;
    m_loading = false;
    m_categories->setCatalog(catalog);
    if (m_selected.isEmpty()) {
        m_selected = defaultCategory(catalog);
        Q_EMIT selectionChanged();
    }
    updateHighlight();
    Q_EMIT loadStateChanged();
    if (!guardAdultSelection())
        rebuildGrid(true);
}

// The pointer is only compared, never dereferenced. The query is not passed along: rebuildGrid
// reads the current one, so after typing "mat" and then "matr" during the wait, the first waiter
// shows "matr" and the second finds that view already there.
QCoro::Task<void> CatalogBrowserController::searchWhenReady(QFuture<void> ready, const void *catalog)
{
    QPointer<CatalogBrowserController> self(this);
    co_await ready;
    if (self && self->m_catalog.identity() == catalog && self->isSearching())
        self->rebuildGrid();
}

QCoro::Task<void> CatalogBrowserController::warmUpCategory(Catalog catalog, QString id, std::chrono::milliseconds limit)
{
    if (catalog.isNull() || isPseudo(id))
        co_return;
    const std::span<const quint32> rows = catalog.rowsOfCategory(id);
    QList<CoverRequest> covers;
    // A row without an icon still takes one of the places, with an empty address, so the warm-up
    // covers the first rows of the grid and does not reach further down for rows that have one.
    for (size_t i = 0; i < rows.size() && covers.size() < warmUpCovers; ++i) {
        if (const auto icon = catalog.iconUtf8(rows[i]))
            covers.append({QString::fromUtf8(*icon), coverDecodeWidth});
        else
            covers.append({QString(), coverDecodeWidth});
    }
    co_await CoverPipeline::instance().warmUp(std::move(covers), limit, QPointer<QObject>(this));
}

void CatalogBrowserController::selectCategory(const QString &id)
{
    selectTask(id);
}

QCoro::Task<void> CatalogBrowserController::selectTask(QString id)
{
    QPointer<CatalogBrowserController> self(this);
    const bool adult = !isPseudo(id) && ParentalLock::isAdultName(m_catalog.categoryName(id));
    // Choosing anything that is not adult ends the unlocked state; moving between adult categories
    // keeps it.
    if (!adult && ParentalLock::instance().isUnlocked())
        ParentalLock::instance().relock();

    const quint64 generation = ++m_selectGeneration;
    // Only the pending id changes before the wait, so the highlight moves at once while m_selected
    // and the grid stay on the previous category.
    m_pending = id;
    Q_EMIT selectionChanged();
    if (!m_query.isEmpty()) {
        m_query.clear();
        Q_EMIT queryChanged();
    }
    updateHighlight();
    // With the query cleared, this puts the previous category back in place of search hits. If it
    // was on show already, the keys match and nothing is redrawn.
    rebuildGrid();

    if (!m_catalog.isNull() && !isPseudo(id))
        co_await warmUpCategory(m_catalog, id, m_categoryWarmUp);
    // A later click has set its own pending id by now, so an overtaken call must leave without
    // clearing it.
    if (!self || generation != m_selectGeneration)
        co_return;
    m_selected = id;
    m_pending.clear();
    Q_EMIT selectionChanged();
    updateHighlight();
    if (!guardAdultSelection())
        rebuildGrid();
    Q_EMIT gridScrollResetRequested();
}

void CatalogBrowserController::clickCategory(const QString &id)
{
    if (isPseudo(id)) {
        selectCategory(id);
        return;
    }
    QPointer<CatalogBrowserController> self(this);
    const QString name = m_catalog.categoryName(id);
    auto choosing = ParentalLock::instance().chooseCategory(m_pinPrompt, name, id == m_selected);
    // The PIN answer can come after the screen is gone, hence the QPointer in the capture; a
    // refusal changes nothing.
    choosing.then([self, id](bool allowed) {
        if (allowed && self)
            self->selectCategory(id);
    });
}

void CatalogBrowserController::refreshProgress()
{
    if (m_catalog.isNull())
        return;
    // Read again whatever is on show, so that opening "Continuar" later finds the new list; the
    // grid itself is redrawn only if it shows that list now.
    m_inProgress = ProgressStore::instance().continueItems(m_kind, m_catalog);
    if (m_selected == continueId && !isSearching())
        rebuildGrid(true);
}

// A pending category wins over the selected one: with "5" selected and "8" pending, row "8" is
// highlighted.
void CatalogBrowserController::updateHighlight()
{
    // While the field holds any text no row is selected, even before the text is long enough to search.
    m_categories->setHighlighted(m_query.isEmpty() ? (m_pending.isEmpty() ? m_selected : m_pending) : QString());
}

// True means the selection was hidden by the lock, has moved to the default category and the grid
// is rebuilt, so the caller must not rebuild again.
bool CatalogBrowserController::guardAdultSelection()
{
    if (m_catalog.isNull() || m_selected.isEmpty() || isPseudo(m_selected))
        return false;
    if (!ParentalLock::instance().isHiddenCategory(m_catalog, m_selected))
        return false;
    m_selected = defaultCategory(m_catalog);
    Q_EMIT selectionChanged();
    updateHighlight();
    rebuildGrid(true);
    return true;
}

void CatalogBrowserController::rebuildGrid(bool force)
{
    if (m_catalog.isNull())
        return;
    const ParentalLock &lock = ParentalLock::instance();
    const bool searching = isSearching();
    // The "?" keeps searches apart from category ids: searching for "12" gives "?12", while
    // category "12" gives "12".
    const QString view = searching ? u"?"_s + m_query : m_selected;
    if (!force && view == m_shownView)
        return;
    if (searching) {
        // A search right after the catalog loaded waits for the folded names, built on a worker: the
        // grid keeps what it shows meanwhile.
        if (QFuture<void> ready = prepareCatalogIndexes(m_catalog); !ready.isFinished()) {
            searchWhenReady(std::move(ready), m_catalog.identity());
            return;
        }
    }
    // Set only past the early return above. Had a waiting search stored its key there, the
    // unforced retry from searchWhenReady would take the grid as up to date and skip it.
    m_shownView = view;

    const bool movies = m_kind == CatalogKind::filmes;
    if (searching) {
        const QList<qsizetype> hits = searchCatalogRows(m_catalog, m_query);
        // Worked out once, so the id conversion and lookup for every hit are spared when nothing
        // has to be hidden.
        const bool hideAdult = !lock.isUnlocked() && !m_catalog.adultCategoryIds().isEmpty();
        QList<quint32> rows;
        rows.reserve(hits.size());
        for (qsizetype row : hits) {
            if (hideAdult && m_catalog.adultCategoryIds().contains(QString::fromUtf8(m_catalog.categoryIdUtf8(row))))
                continue;
            rows.append(quint32(row));
        }
        m_grid->setRows(m_catalog, std::move(rows));
        m_emptyText = u"Nada encontrado para \""_s + m_query + u"\"."_s;
    } else if (m_selected == favouritesId) {
        m_grid->setItems(lock.filterHidden(m_catalog, FavouritesStore::instance().favouritesOf(m_kind)));
        m_emptyText = movies ? u"Nenhum filme favorito"_s : u"Nenhuma série favorita"_s;
    } else if (m_selected == continueId) {
        QList<CatalogItem> items;
        QList<double> fractions;
        // The two lists are matched by position, so a hidden title has to be left out of both.
        for (const auto &[item, fraction] : m_inProgress) {
            if (lock.isHiddenCategory(m_catalog, item.categoryId()))
                continue;
            items.append(item);
            fractions.append(fraction);
        }
        m_grid->setItems(std::move(items), std::move(fractions));
        m_emptyText = movies ? u"Nenhum filme em andamento"_s : u"Nenhuma série em andamento"_s;
    } else {
        const std::span<const quint32> rows = m_catalog.rowsOfCategory(m_selected);
        m_grid->setRows(m_catalog, QList<quint32>(rows.begin(), rows.end()));
        m_emptyText = u"Nada por aqui."_s;
    }
    // Scripts driving the window wait for this line before they click on a poster.
    qCInfo(lcBrowse).noquote() << u"grid: %1 titles for %2"_s.arg(m_grid->rowCount())
                                      .arg(searching ? u"search \""_s + m_query + u"\""_s : m_selected);
    // Also the notifier of `searching` and `emptyText`, so it comes after the new text is set.
    Q_EMIT gridChanged();
}
