#include "livetv/LiveTvController.h"

#include "base/JsonText.h"
#include "base/Logging.h"
#include "catalog/CatalogStore.h"
#include "library/FavouritesStore.h"
#include "livetv/LivePreviewRegistry.h"
#include "guide/GuideCache.h"
#include "playback/RedirectCache.h"
#include "settings/ParentalLock.h"
#include "storage/PreferencesStore.h"
#include "text/QualityTags.h"
#include "text/TitleSearch.h"
#include "ui/CoverPipeline.h"

#include <QDateTime>

#include <algorithm>

#include <nlohmann/json.hpp>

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
        connect(preview, &ChannelPreviewController::changed, this, &LiveListSwitcher::checkFailed);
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
        if (m_live->zapPending())
            m_live->settleZap();
        else
            m_live->preview()->retry();
        return true;
    }

private:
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

// Free coroutines: their arguments live in the coroutine frame, so nothing dangles when the screen
// goes away while they run.
QCoro::Task<void> prepareLiveChannel(QPointer<AppScope> scope, CatalogItem channel)
{
    if (!scope)
        co_return;
    auto guide = fetchShortGuide(scope->client(), channel.id());
    auto redirect = resolveLiveRedirect(channel.id(), scope->credentials());
    co_await std::move(guide);
    co_await std::move(redirect);
}

QCoro::Task<void> prefetchLogos(QList<CatalogItem> channels, std::chrono::milliseconds limit, QPointer<QObject> context)
{
    QList<CoverRequest> pairs;
    for (const CatalogItem &channel : channels) {
        if (const std::optional<QString> logo = channel.icon())
            pairs.append(CoverRequest{*logo, LiveTvController::logoWidth});
    }
    if (pairs.isEmpty())
        co_return;
    co_await CoverPipeline::instance().warmUp(std::move(pairs), limit, context);
}

} // namespace

LiveTvController::LiveTvController(QObject *parent)
    : QObject(parent)
    , m_categories(new LiveCategoryModel(this))
    , m_channels(new LiveChannelModel(this))
    , m_preview(new ChannelPreviewController(this))
{
    m_gate = [this](QString name, bool alreadySelected) {
        return ParentalLock::instance().chooseCategory(m_screen, std::move(name), alreadySelected);
    };
    m_prepare = [this](CatalogItem channel) { return prepareLiveChannel(m_scope, std::move(channel)); };
    m_logos = [this](QList<CatalogItem> channels, std::chrono::milliseconds limit) {
        return prefetchLogos(std::move(channels), limit, QPointer<QObject>(this));
    };

    m_zapTimer.setSingleShot(true);
    m_zapTimer.setInterval(defaultZapSettle);
    connect(&m_zapTimer, &QTimer::timeout, this, [this] {
        previewCurrentRow();
        Q_EMIT zapPendingChanged();
    });
    m_preview->setChannelSwitcher(new LiveListSwitcher(this, m_preview));
    // "Tela cheia" or a click on the picture opens the channel previewed now: a keyboard step still
    // waiting to settle must not switch the shared player under the page.
    connect(m_preview, &ChannelPreviewController::fullScreenRequested, this, [this] {
        if (!zapPending())
            return;
        stopZapTimer();
        setCurrentRow(previewedRow());
    });

    m_channels->setPredicates(
        [](const CatalogItem &item) { return FavouritesStore::instance().isFavourite(item); },
        [this](const CatalogItem &item) {
            return m_preview->hasChannel() && isSameChannel(m_preview->previewedChannel(), item);
        });

    connect(&ParentalLock::instance(), &ParentalLock::changed, this, &LiveTvController::lockChanged);
    connect(&FavouritesStore::instance(), &FavouritesStore::changed, this, [this] {
        if (!isSearchQuery(m_searchText) && m_committed == favouritesId)
            rebuildList();
        else
            m_channels->favouritesChanged();
    });
    // The highlighted row follows the previewed channel (not its loading state).
    connect(m_preview, &ChannelPreviewController::changed, this, [this, lastKey = QString()]() mutable {
        const QString key = m_preview->channelKey();
        if (key != lastKey) {
            lastKey = key;
            m_channels->selectionChanged();
            if (m_preview->hasChannel())
                rememberLastChannel(m_preview->previewedChannel());
        }
        if (m_preview->hasChannel())
            LivePreviewRegistry::instance().add(this);
        else
            LivePreviewRegistry::instance().remove(this);
    });
}

LiveTvController::~LiveTvController()
{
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
    if (scope)
        m_preview->setCredentials(scope->credentials());
    Q_EMIT scopeChanged();
    if (scope && m_catalog.isNull() && m_loadError.isEmpty() && !m_loading)
        load(false);
}

void LiveTvController::setScreen(QQuickItem *screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    Q_EMIT screenChanged();
}

void LiveTvController::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active) {
        m_preview->preparePreviewPlayer();
    } else {
        stopZapTimer();
        m_preview->stopPreview();
        setCurrentRow(-1);
    }
    Q_EMIT activeChanged();
}

void LiveTvController::retry()
{
    if (m_scope && !m_loading)
        load(true);
}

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

void LiveTvController::adoptCatalog(const Catalog &catalog)
{
    m_catalog = catalog;
    m_collapsed.clear();
    m_loadError.clear();
    m_categories->setCatalog(catalog);
    m_preview->setCatalog(catalog);
    std::optional<std::pair<QString, QString>> last;
    if (m_committed.isEmpty() || (m_committed != favouritesId && m_catalog.rowsOfCategory(m_committed).empty())) {
        last = lastChannel();
        m_committed = last ? last->first : defaultCategory();
    }
    Q_EMIT categoryChanged();
    rebuildList();
    updateSelectedCategory();
    if (last) {
        // Shown as chosen, not played: that waits for a click or Enter.
        const QList<CatalogItem> &channels = m_channels->channels();
        for (int row = 0; row < channels.size(); ++row) {
            if (channels.at(row).id() == last->second) {
                setCurrentRow(row);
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
    stopZapTimer();
    m_channels->setChannels(std::move(list));
    setCurrentRow(-1);
    Q_EMIT listChanged();
}

void LiveTvController::updateSelectedCategory()
{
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
        stopZapTimer();
        m_preview->stopPreview();
    }
    // Closing the lock elsewhere must never leave an adult list on screen.
    if (m_committed != favouritesId && ParentalLock::instance().isHiddenCategory(m_catalog, m_committed)) {
        setCommitted(defaultCategory());
        startBatch(m_committed);
        return;
    }
    rebuildList();
}

void LiveTvController::chooseCategory(const QString &id)
{
    chooseCategoryAsync(id);
}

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
    startBatch(id);
    m_pending = id;
    Q_EMIT categoryChanged();
    setSearchText(QString());
    updateSelectedCategory();
    if (id != favouritesId) {
        auto logos = m_logos(channelsOf(id).mid(0, logoCount), m_logoWait);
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
    runBatch(categoryId);
}

QCoro::Task<void> LiveTvController::runBatch(QString categoryId)
{
    QPointer<LiveTvController> self(this);
    const int generation = ++m_generation;
    const QList<CatalogItem> channels = channelsOf(categoryId).mid(0, batchSize);
    for (qsizetype i = 0; i < channels.size(); i += 2) {
        if (!self || self->m_generation != generation)
            co_return;
        auto first = self->m_prepare(channels.at(i));
        if (i + 1 < channels.size()) {
            auto second = self->m_prepare(channels.at(i + 1));
            co_await std::move(first);
            co_await std::move(second);
        } else {
            co_await std::move(first);
        }
    }
    if (self)
        Q_EMIT self->batchFinished(generation);
}

void LiveTvController::startLogoPrefetch()
{
    QList<CatalogItem> channels;
    for (const Category &category : m_catalog.categories()) {
        if (ParentalLock::isAdultName(category.name))
            continue;
        channels += channelsOf(category.id).mid(0, logoCount);
    }
    m_logos(std::move(channels), startLogoLimit);
}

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
    stopZapTimer();
    setCurrentRow(row);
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
    m_lastClickMs = -1;
    stopZapTimer();
    setCurrentRow(row);
    m_preview->openChannelFullScreen(item);
}

void LiveTvController::toggleFavourite(int row)
{
    const CatalogItem item = m_channels->at(row);
    if (!item.isNull())
        FavouritesStore::instance().toggle(item);
}

void LiveTvController::setCurrentRow(int row)
{
    if (m_currentRow == row)
        return;
    m_currentRow = row;
    Q_EMIT currentRowChanged();
}

void LiveTvController::stepChannel(int delta)
{
    const int count = m_channels->rowCount();
    if (count == 0 || delta == 0)
        return;
    int start = m_currentRow;
    if (start < 0 && m_preview->hasChannel()) {
        const QList<CatalogItem> &channels = m_channels->channels();
        for (int i = 0; i < channels.size() && start < 0; ++i) {
            if (isSameChannel(channels.at(i), m_preview->previewedChannel()))
                start = i;
        }
    }
    const int row = start < 0 ? (delta > 0 ? 0 : count - 1) : std::clamp(start + delta, 0, count - 1);
    setCurrentRow(row);
    startZapTimer();
}

int LiveTvController::previewedRow() const
{
    if (!m_preview->hasChannel())
        return -1;
    const QList<CatalogItem> &channels = m_channels->channels();
    if (m_currentRow >= 0 && m_currentRow < channels.size()
        && isSameChannel(channels.at(m_currentRow), m_preview->previewedChannel()))
        return m_currentRow;
    for (int i = 0; i < channels.size(); ++i) {
        if (isSameChannel(channels.at(i), m_preview->previewedChannel()))
            return i;
    }
    return -1;
}

bool LiveTvController::canStep(int delta) const
{
    const int count = m_channels->rowCount();
    if (count == 0 || delta == 0)
        return false;
    const int start = m_currentRow >= 0 ? m_currentRow : previewedRow();
    return start < 0 || std::clamp(start + delta, 0, count - 1) != start;
}

bool LiveTvController::canZap(int delta) const
{
    const int count = m_channels->rowCount();
    if (delta == 0 || count == 0)
        return false;
    // A previewed channel outside the list (the list changed meanwhile) can still zap into it.
    return count > 1 || previewedRow() < 0;
}

CatalogItem LiveTvController::zapBy(int delta)
{
    if (!canZap(delta))
        return {};
    const int count = m_channels->rowCount();
    // Keys quicker than the settle step on from the channel shown, not from the one still playing.
    const int start = zapPending() && m_currentRow >= 0 ? m_currentRow : previewedRow();
    int row = 0;
    if (start >= 0)
        row = ((start + delta) % count + count) % count;
    else
        row = delta > 0 ? 0 : count - 1;
    const CatalogItem item = m_channels->at(row);
    setCurrentRow(row);
    qCInfo(lcLive).noquote() << u"zap to row %1 of %2: channel %3"_s.arg(QString::number(row),
                                                                        QString::number(count), item.id());
    // Held keys and media-key bursts open one stream, where they stop (and write the last channel once).
    startZapTimer();
    return item;
}

void LiveTvController::settleZap()
{
    if (!zapPending())
        return;
    // The channel opens before anyone hears that nothing waits any more.
    m_zapTimer.stop();
    previewCurrentRow();
    Q_EMIT zapPendingChanged();
}

void LiveTvController::previewCurrentRow()
{
    const CatalogItem item = m_channels->at(m_currentRow);
    if (!item.isNull() && !(m_preview->hasChannel() && m_preview->previewedChannel() == item))
        m_preview->previewChannel(item);
}

void LiveTvController::startZapTimer()
{
    const bool was = m_zapTimer.isActive();
    m_zapTimer.start();
    if (!was)
        Q_EMIT zapPendingChanged();
}

void LiveTvController::stopZapTimer()
{
    if (!m_zapTimer.isActive())
        return;
    m_zapTimer.stop();
    Q_EMIT zapPendingChanged();
}

void LiveTvController::openCurrentChannel()
{
    const CatalogItem item = m_channels->at(m_currentRow);
    if (item.isNull())
        return;
    stopZapTimer();
    m_preview->openChannelFullScreen(item);
}

QString LiveTvController::lastChannelKey(const QString &username)
{
    QString safe = username;
    for (QChar &c : safe) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            c = u'_';
    }
    return u"ultimo_canal_"_s + safe;
}

void LiveTvController::rememberLastChannel(const CatalogItem &channel)
{
    if (!m_scope || channel.isNull())
        return;
    const nlohmann::ordered_json record = {{"i", channel.id().toStdString()},
                                           {"g", channel.categoryId().toStdString()}};
    const QString value = QString::fromStdString(record.dump());
    const QString key = lastChannelKey(m_scope->username());
    PreferencesStore &preferences = PreferencesStore::instance();
    if (preferences.readText(key) != value)
        preferences.writeTextSoon(key, value); // zaps come in bursts: written once they settle
}

std::optional<std::pair<QString, QString>> LiveTvController::lastChannel() const
{
    if (!m_scope || m_catalog.isNull())
        return std::nullopt;
    const std::optional<QString> stored = PreferencesStore::instance().readText(lastChannelKey(m_scope->username()));
    if (!stored)
        return std::nullopt;
    // A damaged value only means no last channel.
    const nlohmann::ordered_json record = JsonText::parse(stored->toUtf8());
    if (!record.is_object() || !record.contains("i") || !record.contains("g") || !record["i"].is_string()
        || !record["g"].is_string())
        return std::nullopt;
    const QString category = QString::fromStdString(record["g"].get<std::string>());
    const QString id = QString::fromStdString(record["i"].get<std::string>());
    if (m_catalog.rowsOfCategory(category).empty() || ParentalLock::instance().isHiddenCategory(m_catalog, category))
        return std::nullopt;
    return std::make_pair(category, id);
}
