/*
 * Drives the live TV screen: it loads the catalog, turns a category or a search into the rows
 * shown, and sends clicks and key steps to the preview. m_committed names the category whose list
 * is in use, m_pending the one chosen but still waiting, and rebuildList turns the category or the
 * query into rows. The coroutines check a guarded pointer after a wait, then the load generation
 * or m_pending, so a late result cannot overwrite a newer one. Changes to the lock, the favourites
 * and the preview arrive through signals connected in the constructor.
 */
#include "livetv/LiveTvController.h"

#include "base/Logging.h"
#include "catalog/CatalogStore.h"
#include "library/FavouritesStore.h"
#include "livetv/LivePreviewRegistry.h"
#include "settings/ParentalLock.h"
#include "text/QualityTags.h"
#include "text/TitleSearch.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

/// The live list as the full-screen player's channel switcher.
class LiveListSwitcher : public ChannelSwitcher
{
public:
    explicit LiveListSwitcher(LiveTvController *live, ChannelPreviewController *preview)
        : ChannelSwitcher(live), m_live(live)
    {
        connect(live, &LiveTvController::listChanged, this, &ChannelSwitcher::availabilityChanged);
        // Failure depends on both the preview's state and a waiting zap, so either signal may
        // change the answer.
        connect(preview, &ChannelPreviewController::pictureChanged, this, &LiveListSwitcher::checkFailed);
        connect(live, &LiveTvController::zapPendingChanged, this, &LiveListSwitcher::checkFailed);
    }

    bool canSwitch(int delta) const override { return m_live->canZap(delta); }

    std::optional<PlayerRequest> switchChannel(int delta) override
    {
        // The page shows the channel at once; its stream opens once the keys settle.
        const CatalogItem channel = m_live->zapBy(delta);
        if (channel.isNull())
            return std::nullopt;
        PlayerRequest request = m_live->preview()->fullScreenRequestFor(channel);
        QPointer<LiveTvController> live(m_live);
        // Replaces the handler set by fullScreenRequestFor. The page may show a channel whose
        // stream is still waiting, so the zap settles first; otherwise the variant would take the
        // name of the channel previewed before.
        request.onQualityChosen = [live](const QualityVariant &variant) {
            if (!live)
                return;
            live->settleZap();
            live->preview()->chooseQualityVariant(variant);
        };
        return request;
    }

    // A channel still waiting for its stream has not failed.
    bool channelFailed() const override { return !m_live->zapPending() && m_live->preview()->failed(); }

    bool retryChannel() override
    {
        // With a zap waiting, the preview still holds the former channel, so the waiting one is
        // opened instead of retrying that.
        if (m_live->zapPending())
            m_live->settleZap();
        else
            m_live->preview()->retry();
        return true;
    }

private:
    // Emits on a change only. A zap away from a failed channel turns the state false at once, and
    // a failure of the new stream turns it true again.
    void checkFailed()
    {
        const bool failed = channelFailed();
        if (failed == m_failed)
            return;
        m_failed = failed;
        Q_EMIT channelFailedChanged();
    }

    LiveTvController *m_live;
    bool m_failed = false;
};

} // namespace

namespace {

const QString loadFailedText = u"Não foi possível baixar a lista do provedor."_s;

} // namespace

LiveTvController::LiveTvController(QObject *parent)
    : QObject(parent)
    , m_categories(new LiveCategoryModel(this))
    , m_channels(new LiveChannelModel(this))
    , m_preview(new ChannelPreviewController(this))
    , m_pinPrompt(new PinPrompt(this))
    , m_prefetch(new ChannelPrefetch(this))
    , m_navigator(new ChannelListNavigator(
          m_channels, [this] { return m_preview->previewedChannel(); },
          [this](const CatalogItem &channel) { m_preview->previewChannel(channel); }, this))
{
    m_gate = [this](QString name, bool alreadySelected) {
        return ParentalLock::instance().chooseCategory(m_pinPrompt, std::move(name), alreadySelected);
    };
    connect(m_prefetch, &ChannelPrefetch::batchFinished, this, &LiveTvController::batchFinished);
    connect(m_navigator, &ChannelListNavigator::currentRowChanged, this, &LiveTvController::currentRowChanged);
    connect(m_navigator, &ChannelListNavigator::pendingChanged, this, &LiveTvController::zapPendingChanged);
    m_preview->setChannelSwitcher(new LiveListSwitcher(this, m_preview));
    // "Tela cheia" or a click on the picture opens the channel previewed now: a keyboard step still
    // waiting to settle must not switch the shared player under the page.
    connect(m_preview, &ChannelPreviewController::fullScreenRequested, this, [this] {
        if (!zapPending())
            return;
        m_navigator->cancel();
        // The highlight returns to the channel actually playing, since the step it had followed is
        // dropped.
        m_navigator->setCurrentRow(m_navigator->previewedRow());
    });

    m_channels->setPredicates(
        [](const CatalogItem &item) { return FavouritesStore::instance().isFavourite(item); },
        [this](const CatalogItem &item) {
            return m_preview->hasChannel() && isSameChannel(m_preview->previewedChannel(), item);
        });

    connect(&ParentalLock::instance(), &ParentalLock::changed, this, &LiveTvController::lockChanged);
    connect(&FavouritesStore::instance(), &FavouritesStore::changed, this, [this] {
        // In the favourites list a toggle adds or removes rows; elsewhere only the marks change.
        if (!isSearchQuery(m_searchText) && m_committed == favouritesId)
            rebuildList();
        else
            m_channels->favouritesChanged();
    });
    // The highlighted row follows the previewed channel (not its loading state).
    connect(m_preview, &ChannelPreviewController::channelChanged, this, [this, lastKey = QString()]() mutable {
        const QString key = m_preview->channelKey();
        // A retry emits channelChanged with the same key and is passed over here. Stopping gives
        // an empty key, so playing the same channel afterwards counts as a change again.
        if (key != lastKey) {
            lastKey = key;
            m_channels->selectionChanged();
            if (m_preview->hasChannel() && m_scope)
                LastChannelMemory::remember(m_scope->username(), m_preview->previewedChannel());
        }
        if (m_preview->hasChannel())
            LivePreviewRegistry::instance().add(this);
        else
            LivePreviewRegistry::instance().remove(this);
    });
}

LiveTvController::~LiveTvController()
{
    // The preview is a child that outlives this body, and its destructor emits no channelChanged,
    // so the entry has to be removed here.
    LivePreviewRegistry::instance().remove(this);
}

qint64 LiveTvController::nowMs() const
{
    return m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
}

void LiveTvController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    m_prefetch->setScope(scope);
    if (scope)
        m_preview->setCredentials(scope->credentials());
    Q_EMIT scopeChanged();
    if (scope && m_catalog.isNull() && m_loadError.isEmpty() && !m_loading)
        load(false);
}

void LiveTvController::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active) {
        m_preview->preparePreviewPlayer();
    } else {
        // Cancelled before the stop, so a waiting key step cannot start a stream on a screen that
        // is no longer active.
        m_navigator->cancel();
        m_preview->stopPreview();
        m_navigator->setCurrentRow(-1);
    }
    Q_EMIT activeChanged();
}

void LiveTvController::retry()
{
    if (m_scope && !m_loading)
        load(true);
}

// Fetches the catalog and adopts it. Raising the generation makes an earlier load drop its result
// after its wait and leave m_loading to the newer one.
QCoro::Task<void> LiveTvController::load(bool force)
{
    QPointer<LiveTvController> self(this);
    QPointer<CatalogStore> store = m_scope ? m_scope->store() : nullptr;
    if (!store)
        co_return;
    const int generation = ++m_loadGeneration;
    m_loadError.clear();
    m_loading = true;
    Q_EMIT loadStateChanged();

    Catalog catalog;
    QString failure;
    try {
        auto loading = store->fetchCatalog(CatalogKind::canais, force);
        catalog = co_await std::move(loading);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || self->m_loadGeneration != generation)
        co_return;
    m_loading = false;
    if (!failure.isEmpty() || catalog.isNull()) {
        qCWarning(lcLive).noquote() << u"erro: "_s + (failure.isEmpty() ? u"no live catalog"_s : failure);
        m_loadError = loadFailedText;
        Q_EMIT loadStateChanged();
        co_return;
    }
    adoptCatalog(catalog);
}

// Replaces the catalog and picks what to show: the committed category if it is favourites or still
// has rows, else the remembered one, else the default. loadStateChanged comes after the list is in
// place, so a listener leaving the loading state finds the rows ready.
void LiveTvController::adoptCatalog(const Catalog &catalog)
{
    m_catalog = catalog;
    m_collapsed.clear();
    m_loadError.clear();
    m_categories->setCatalog(catalog);
    m_preview->setCatalog(catalog);
    std::optional<LastChannelMemory::Place> last;
    if (m_committed.isEmpty() || (m_committed != favouritesId && m_catalog.rowsOfCategory(m_committed).empty())) {
        if (m_scope)
            last = LastChannelMemory::recall(m_scope->username(), m_catalog);
        m_committed = last ? last->categoryId : defaultCategory();
    }
    Q_EMIT categoryChanged();
    rebuildList();
    updateSelectedCategory();
    if (last) {
        // Shown as chosen, not played: that waits for a click or Enter.
        const QList<CatalogItem> &channels = m_channels->channels();
        // Runs after rebuildList, which resets the row to -1; without a match it stays there.
        for (int row = 0; row < channels.size(); ++row) {
            if (channels.at(row).id() == last->channelId) {
                m_navigator->setCurrentRow(row);
                break;
            }
        }
    }
    qCInfo(lcLive).noquote() << u"%1 channels in %2 categories, showing %3 (%4 rows)"_s.arg(
                                    QString::number(catalog.size()), QString::number(catalog.categories().size()),
                                    m_committed, QString::number(m_channels->rowCount()));
    Q_EMIT loadStateChanged();
    startBatch(m_committed);
    startLogoPrefetch();
}

QString LiveTvController::defaultCategory() const
{
    const QString first = m_catalog.firstCategoryNotAdult();
    return first.isEmpty() ? favouritesId.toString() : first;
}

// Gives the channels of one category. Those of the catalog have their quality variants collapsed
// and are kept in m_collapsed until the next catalog. Favourites are worked out on each call,
// since the store and the lock can change in between. Other categories are not checked against the
// lock here; that is left to the callers.
QList<CatalogItem> LiveTvController::channelsOf(const QString &categoryId) const
{
    if (m_catalog.isNull() || categoryId.isEmpty())
        return {};
    if (categoryId == favouritesId) {
        QList<CatalogItem> shown;
        const ParentalLock &lock = ParentalLock::instance();
        for (const CatalogItem &item : FavouritesStore::instance().favouritesOf(CatalogKind::canais)) {
            if (!lock.isHiddenCategory(m_catalog, item.categoryId()))
                shown.append(item);
        }
        return shown;
    }
    auto cached = m_collapsed.constFind(categoryId);
    if (cached == m_collapsed.constEnd())
        cached = m_collapsed.insert(categoryId, collapseQualityVariants(m_catalog.itemsOfCategory(categoryId)));
    return *cached;
}

void LiveTvController::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    // Both the old and the new text matter: leaving a search must bring the category's list back,
    // while going between two texts that are not queries changes no rows.
    const bool wasSearching = isSearchQuery(m_searchText);
    m_searchText = text;
    Q_EMIT searchTextChanged();
    if (wasSearching || isSearchQuery(text))
        rebuildList();
    updateSelectedCategory();
}

QString LiveTvController::listKey() const
{
    return isSearchQuery(m_searchText) ? u"?"_s : m_committed;
}

QString LiveTvController::emptyText() const
{
    if (m_committed == favouritesId && m_searchText.isEmpty())
        return u"Nenhum canal favorito"_s;
    return u"Nenhum canal encontrado"_s;
}

void LiveTvController::rebuildList()
{
    QList<CatalogItem> list;
    if (isSearchQuery(m_searchText)) {
        if (!m_catalog.isNull()) {
            // Hidden channels go before the collapsing, so none of them can become the row that
            // stands for a group.
            list = collapseQualityVariants(
                ParentalLock::instance().filterHidden(m_catalog, searchCatalog(m_catalog, m_searchText)));
        }
    } else {
        list = channelsOf(m_committed);
    }
    if (isSearchQuery(m_searchText)) {
        qCInfo(lcLive).noquote() << u"search \"%1\": %2 channels"_s.arg(m_searchText.trimmed(),
                                                                        QString::number(list.size()));
    }
    // A waiting step refers to the rows about to be replaced, so it is dropped before they change.
    m_navigator->cancel();
    m_channels->setChannels(std::move(list));
    m_navigator->setCurrentRow(-1);
    Q_EMIT listChanged();
}

void LiveTvController::updateSelectedCategory()
{
    // Text that is not a query still clears the highlight, though the category's list stays.
    // Without text, a pending category is highlighted ahead of its list, so a choice shows at
    // once.
    if (isSearchQuery(m_searchText) || !m_searchText.isEmpty())
        m_categories->setSelectedId({});
    else
        m_categories->setSelectedId(m_pending.isEmpty() ? m_committed : m_pending);
}

void LiveTvController::setCommitted(const QString &id)
{
    m_committed = id;
    Q_EMIT categoryChanged();
    rebuildList();
    updateSelectedCategory();
}

void LiveTvController::lockChanged()
{
    if (m_catalog.isNull())
        return;
    // Nor an adult channel in the preview (its picture, its guide, the desktop's media widget).
    if (m_preview->hasChannel()
        && ParentalLock::instance().isHiddenCategory(m_catalog, m_preview->previewedChannel().categoryId())) {
        m_navigator->cancel();
        m_preview->stopPreview();
    }
    // Closing the lock elsewhere must never leave an adult list on screen.
    if (m_committed != favouritesId && ParentalLock::instance().isHiddenCategory(m_catalog, m_committed)) {
        setCommitted(defaultCategory());
        startBatch(m_committed);
        // setCommitted has rebuilt the list already.
        return;
    }
    rebuildList();
}

void LiveTvController::chooseCategory(const QString &id)
{
    chooseCategoryAsync(id);
}

// Opens a category in steps: permission, prefetch, a limited wait for logos, then the commit. If B
// is chosen while A waits for its logos, A wakes to find B in m_pending and returns. If A is
// chosen twice, the first run to finish clears m_pending and the second stops there.
QCoro::Task<void> LiveTvController::chooseCategoryAsync(QString id)
{
    QPointer<LiveTvController> self(this);
    if (m_catalog.isNull() || id.isEmpty())
        co_return;
    if (id == favouritesId) {
        if (ParentalLock::instance().isUnlocked())
            ParentalLock::instance().relock();
    } else {
        auto asking = m_gate(m_catalog.categoryName(id), id == m_committed);
        const bool allowed = co_await std::move(asking);
        if (!self || !allowed)
            co_return;
    }
    // Started ahead of the logo wait, so guides and redirects are fetched during it.
    startBatch(id);
    m_pending = id;
    Q_EMIT categoryChanged();
    setSearchText(QString());
    updateSelectedCategory();
    if (id != favouritesId) {
        auto logos = m_prefetch->prefetchLogos(channelsOf(id).mid(0, logoCount), m_logoWait);
        co_await std::move(logos);
        if (!self)
            co_return;
    }
    if (m_pending != id)
        co_return;
    m_pending.clear();
    // The lock may have closed during the wait (a section switch): its adult list must not show.
    if (id != favouritesId && ParentalLock::instance().isHiddenCategory(m_catalog, id)) {
        Q_EMIT categoryChanged();
        updateSelectedCategory();
        co_return;
    }
    setCommitted(id);
}

void LiveTvController::startBatch(const QString &categoryId)
{
    m_prefetch->startBatch(channelsOf(categoryId));
}

// Adult categories are left out even with the lock open. Going through channelsOf also fills
// m_collapsed, so choosing one of these categories later skips the collapsing. The task is not
// awaited: it has started already and goes on by itself.
void LiveTvController::startLogoPrefetch()
{
    QList<CatalogItem> channels;
    for (const Category &category : m_catalog.categories()) {
        if (ParentalLock::isAdultName(category.name))
            continue;
        channels += channelsOf(category.id).mid(0, logoCount);
    }
    m_prefetch->prefetchLogos(std::move(channels), startLogoLimit);
}

// A single click previews a channel, or opens it full screen if it is the one previewed. A double
// click is told by key, not by row, so a list rebuilt between clicks cannot pair two channels.
// With a window of 400 ms, clicks at 1000 and 1300 make a pair; the reset to -1 then keeps a third
// at 1500 from pairing with the second.
void LiveTvController::clickChannel(int row)
{
    const CatalogItem item = m_channels->at(row);
    if (item.isNull())
        return;
    const qint64 now = nowMs();
    const QString key = item.key();
    if (key == m_lastClickKey && m_lastClickMs >= 0 && now - m_lastClickMs < m_doubleClickWindow.count()) {
        // The first click already ran its single-click action.
        m_lastClickMs = -1;
        m_preview->openChannelFullScreen(item);
        return;
    }
    m_lastClickKey = key;
    m_lastClickMs = now;
    m_navigator->cancel();
    m_navigator->setCurrentRow(row);
    if (m_preview->hasChannel() && isSameChannel(m_preview->previewedChannel(), item))
        m_preview->openChannelFullScreen(item);
    else
        m_preview->previewChannel(item);
}

void LiveTvController::doubleClickChannel(int row)
{
    const CatalogItem item = m_channels->at(row);
    if (item.isNull())
        return;
    // Forgets any earlier click, so the next one counts as a first.
    m_lastClickMs = -1;
    m_navigator->cancel();
    m_navigator->setCurrentRow(row);
    m_preview->openChannelFullScreen(item);
}

void LiveTvController::toggleFavourite(int row)
{
    const CatalogItem item = m_channels->at(row);
    if (!item.isNull())
        FavouritesStore::instance().toggle(item);
}

void LiveTvController::openCurrentChannel()
{
    const CatalogItem item = m_channels->at(m_navigator->currentRow());
    if (item.isNull())
        return;
    // Cancelled first: openChannelFullScreen switches to this row's channel itself, and the
    // fullScreenRequested handler then finds nothing waiting and leaves the row alone.
    m_navigator->cancel();
    m_preview->openChannelFullScreen(item);
}
