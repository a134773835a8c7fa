#include "AwaitTask.h"
#include "DemoControl.h"
#include "DemoServerProcess.h"
#include "FakeMediaPlayer.h"
#include "TempDataHome.h"

#include "account/AppScope.h"
#include "base/Logging.h"
#include "library/FavouritesStore.h"
#include "guide/GuideCache.h"
#include "livetv/LivePreviewRegistry.h"
#include "livetv/LiveTvController.h"
#include "playback/ChannelSwitcher.h"
#include "playback/LiveReconnector.h"
#include "playback/PlayerRequest.h"
#include "player/PlayerScreenController.h"
#include "playback/RedirectCache.h"
#include "settings/ParentalLock.h"
#include "storage/PreferencesStore.h"
#include "text/QualityTags.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

/// Holds the logo prefetch of a category choice until the test lets it finish.
class LogoGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void fetched();
};

// The live TV screen's rules without a window, over the demo server's live catalog: categories and
// search, the pending choice, the lock, the click rule and the preview's player, with a player that
// only records what it opens.
class TestLiveTvController : public QObject
{
    Q_OBJECT

    DemoServerProcess m_server;
    std::unique_ptr<TempDataHome> m_home;
    std::unique_ptr<AppScope> m_scope;
    Catalog m_catalog;
    QList<FakeMediaPlayer *> m_players;

    /// A controller over the loaded catalog, with a recording player, instant logo waits and no
    /// background requests unless a test asks for them.
    std::unique_ptr<LiveTvController> makeController()
    {
        auto live = std::make_unique<LiveTvController>();
        live->preview()->setCredentials(m_scope->credentials());
        live->preview()->setPlayerFactory([this](QObject *parent) {
            auto *player = new FakeMediaPlayer(parent);
            m_players.append(player);
            return player;
        });
        live->setLogoPrefetch([](QList<CatalogItem>, std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        live->setChannelPreparation([](CatalogItem) -> QCoro::Task<void> { co_return; });
        live->adoptCatalog(m_catalog);
        return live;
    }

    QString firstCategory(bool adult) const
    {
        for (const Category &category : m_catalog.categories()) {
            if (ParentalLock::isAdultName(category.name) == adult)
                return category.id;
        }
        return {};
    }
    QString secondNonAdultCategory() const
    {
        int seen = 0;
        for (const Category &category : m_catalog.categories()) {
            if (!ParentalLock::isAdultName(category.name) && ++seen == 2)
                return category.id;
        }
        return {};
    }
    /// A channel of the catalog with at least two quality variants.
    CatalogItem channelWithVariants() const
    {
        for (const CatalogItem &item : m_catalog.items()) {
            if (qualityVariants(item, m_catalog).size() >= 2)
                return item;
        }
        return {};
    }
    enum class Oddity { NoName, NoLogo, LogoNotImage, GuideIsHtml, NoPicture };

    static bool contains(const QList<CatalogItem> &items, const CatalogItem &item)
    {
        return std::any_of(items.begin(), items.end(), [&](const CatalogItem &i) { return i.id() == item.id(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_home = std::make_unique<TempDataHome>();
        FavouritesStore::instance().loadNow();
        m_scope = std::make_unique<AppScope>(DemoControl::credentials(m_server.port()));

        // Loading through the screen itself: the default category is the first one that is not adult.
        LiveTvController live;
        live.setLogoPrefetch([](QList<CatalogItem>, std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        QSignalSpy batches(&live, &LiveTvController::batchFinished);
        live.setScope(m_scope.get());
        QTRY_VERIFY_WITH_TIMEOUT(live.loaded(), 20000);
        QVERIFY(live.loadError().isEmpty());
        m_catalog = live.catalog();
        QVERIFY(m_catalog.size() > 100);
        QCOMPARE(live.committedCategory(), firstCategory(false));
        QVERIFY(live.channels()->rowCount() > 0);
        // The batch fetched guides for the first channels of that category.
        QTRY_VERIFY_WITH_TIMEOUT(!batches.isEmpty(), 20000);
        QVERIFY(DemoControl::requestCount(m_server.providerUrl(), u"/player_api.php"_s, u"get_short_epg"_s) > 0);
    }
    void init()
    {
        ParentalLock::instance().resetForTests();
        for (const QString &key : FavouritesStore::instance().keys()) {
            const QStringList parts = key.split(u':');
            FavouritesStore::instance().toggle(CatalogItem(CatalogKind::canais, parts.value(1), u"x"_s));
        }
        RedirectCache::instance().clear();
        m_players.clear();
    }
    void cleanupTestCase()
    {
        ParentalLock::instance().resetForTests();
    }

    void loadFailureOffersRetry()
    {
        DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/player_api.php"_s},
                                                                  {u"action"_s, u"get_live_streams"_s},
                                                                  {u"fault"_s, u"status"_s},
                                                                  {u"status"_s, 503},
                                                                  {u"times"_s, -1}});
        TempDataHome home; // no cache file: the list must come from the server
        AppScope scope(DemoControl::credentials(m_server.port()));
        LiveTvController live;
        live.setScope(&scope);
        QTRY_COMPARE_WITH_TIMEOUT(live.loadError(), u"Não foi possível baixar a lista do provedor."_s, 20000);
        QVERIFY(!live.loaded());
        DemoControl::clearFaults(m_server.providerUrl());
        live.retry();
        QVERIFY(live.loadError().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(live.loaded(), 20000);
    }

    void searchAcrossCategories()
    {
        auto live = makeController();
        const QString committed = live->committedCategory();
        const QList<CatalogItem> shown = live->channels()->channels();

        // One character (after trimming) keeps the category.
        live->setSearchText(u"  c "_s);
        QCOMPARE(live->listKey(), committed);
        QCOMPARE(live->channels()->channels(), shown);
        QCOMPARE(live->categories()->selectedId(), QString());

        // Two characters search every category; no category is highlighted.
        const CatalogItem elsewhere = m_catalog.itemsOfCategory(secondNonAdultCategory()).constFirst();
        live->setSearchText(elsewhere.name().left(4));
        QCOMPARE(live->listKey(), u"?"_s);
        const QList<CatalogItem> hits = live->channels()->channels();
        QVERIFY(std::any_of(hits.begin(), hits.end(), [&](const CatalogItem &hit) {
            return hit.categoryId() == secondNonAdultCategory();
        }));
        QVERIFY(live->channels()->rowCount() <= 300);
        QCOMPARE(live->categories()->selectedId(), QString());

        // Choosing a category empties the search.
        awaitTask(live->chooseCategoryAsync(secondNonAdultCategory()));
        QCOMPARE(live->searchText(), QString());
        QCOMPARE(live->committedCategory(), secondNonAdultCategory());
        QCOMPARE(live->listKey(), secondNonAdultCategory());
        QCOMPARE(live->categories()->selectedId(), secondNonAdultCategory());
    }

    void laterChoiceOvertakesEarlier()
    {
        auto live = makeController();
        live->setLogoWait(80ms);
        live->setLogoPrefetch([](QList<CatalogItem>, std::chrono::milliseconds limit) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(limit);
        });
        QStringList committed;
        connect(live.get(), &LiveTvController::categoryChanged, this, [&] {
            if (committed.isEmpty() || committed.constLast() != live->committedCategory())
                committed.append(live->committedCategory());
        });
        const QString first = live->committedCategory();
        const QString a = secondNonAdultCategory();
        live->chooseCategory(a);
        QCOMPARE(live->pendingCategory(), a);
        QCOMPARE(live->categories()->selectedId(), a); // shown as chosen during the wait
        QCOMPARE(live->committedCategory(), first);    // the list is still the old one
        live->chooseCategory(LiveTvController::favouritesId.toString());
        QTRY_COMPARE(live->committedCategory(), LiveTvController::favouritesId.toString());
        QTest::qWait(150);
        QCOMPARE(live->committedCategory(), LiveTvController::favouritesId.toString());
        QVERIFY2(!committed.contains(a), qPrintable(committed.join(u", ")));
        QCOMPARE(live->emptyText(), u"Nenhum canal favorito"_s);
    }

    void adultChannelsStayHiddenWhileLocked()
    {
        auto live = makeController();
        const QString adultCategory = firstCategory(true);
        QVERIFY(!adultCategory.isEmpty());
        const CatalogItem adult = m_catalog.itemsOfCategory(adultCategory).constFirst();
        const CatalogItem open = m_catalog.itemsOfCategory(firstCategory(false)).constFirst();
        FavouritesStore::instance().toggle(adult);
        FavouritesStore::instance().toggle(open);

        awaitTask(live->chooseCategoryAsync(LiveTvController::favouritesId.toString()));
        QVERIFY(contains(live->channels()->channels(), open));
        QVERIFY(!contains(live->channels()->channels(), adult));
        live->setSearchText(adult.name());
        QVERIFY(!contains(live->channels()->channels(), adult));

        // Choosing the adult category asks for the PIN; without one nothing changes.
        live->setSearchText({});
        awaitTask(live->chooseCategoryAsync(adultCategory));
        QCOMPARE(live->committedCategory(), LiveTvController::favouritesId.toString());

        // With the lock open the adult favourite shows.
        ParentalLock::instance().unlock();
        QVERIFY(contains(live->channels()->channels(), adult));
    }

    void lockClosedElsewhereFallsBack()
    {
        auto live = makeController();
        live->setCategoryGate([](QString name, bool) -> QCoro::Task<bool> {
            if (ParentalLock::isAdultName(name))
                ParentalLock::instance().unlock(); // a correct PIN
            co_return true;
        });
        const QString adultCategory = firstCategory(true);
        awaitTask(live->chooseCategoryAsync(adultCategory));
        QCOMPARE(live->committedCategory(), adultCategory);
        QVERIFY(live->channels()->rowCount() > 0);

        ParentalLock::instance().relock(); // the settings or a section switch
        QCOMPARE(live->committedCategory(), firstCategory(false));
        QVERIFY(!ParentalLock::instance().isHiddenCategory(m_catalog, live->committedCategory()));
    }

    void allAdultCatalogStartsOnFavourites()
    {
        const QList<Category> categories{{u"1"_s, u"Adultos"_s, 1}, {u"2"_s, u"XXX"_s, 1}};
        const Catalog adultOnly = Catalog::fromItems(
            CatalogKind::canais, 0, categories,
            {CatalogItem(CatalogKind::canais, u"1"_s, u"A"_s, std::nullopt, std::nullopt, u"1"_s),
             CatalogItem(CatalogKind::canais, u"2"_s, u"B"_s, std::nullopt, std::nullopt, u"2"_s)});
        LiveTvController live;
        live.setLogoPrefetch([](QList<CatalogItem>, std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        live.adoptCatalog(adultOnly);
        QCOMPARE(live.committedCategory(), LiveTvController::favouritesId.toString());
        QCOMPARE(live.channels()->rowCount(), 0);
        QCOMPARE(live.emptyText(), u"Nenhum canal favorito"_s);
        live.setSearchText(u"zz"_s);
        QCOMPARE(live.emptyText(), u"Nenhum canal encontrado"_s);
    }

    void clickRuleUsesOnePlayer()
    {
        auto live = makeController();
        qint64 now = 1000;
        live->setClock([&now] { return now; });
        QSignalSpy fullScreen(live->preview(), &ChannelPreviewController::fullScreenRequested);
        live->setActive(true);
        QCOMPARE(m_players.size(), 1); // prepared when the screen becomes active

        live->clickChannel(0);                 // A: preview
        now += 1000;
        live->clickChannel(1);                 // B: preview
        now += 1000;
        live->clickChannel(0);                 // A again: preview
        FakeMediaPlayer *player = m_players.constFirst();
        QCOMPARE(m_players.size(), 1);
        QCOMPARE(player->opened.size(), 3);
        QVERIFY(fullScreen.isEmpty());
        QVERIFY(live->channels()->data(live->channels()->index(0), LiveChannelModel::SelectedRole).toBool());
        QVERIFY(!live->channels()->data(live->channels()->index(1), LiveChannelModel::SelectedRole).toBool());

        now += 100;                            // a quick second click: double click
        live->clickChannel(0);
        QCOMPARE(fullScreen.size(), 1);
        now += 1000;                           // a slow click on the previewed row
        live->clickChannel(0);
        QCOMPARE(fullScreen.size(), 2);
        QCOMPARE(player->opened.size(), 3);    // full screen reuses the running stream

        now += 1000;                           // a double click on another row previews it first
        live->clickChannel(1);
        now += 200;
        live->clickChannel(1);
        QCOMPARE(player->opened.size(), 4);
        QCOMPARE(fullScreen.size(), 3);
        const PlayerRequest request = fullScreen.constLast().constFirst().value<PlayerRequest>();
        QVERIFY(request.isLive && request.fromLiveScreen);
        QCOMPARE(request.channel.id(), live->channels()->at(1).id());
        QCOMPARE(request.startSeconds, 0);
        QVERIFY(!request.url.contains(u"m3u8"_s));

        // Leaving the section stops the preview; the player stays.
        live->setActive(false);
        QVERIFY(!live->preview()->hasChannel());
        QVERIFY(!player->isDisposed());
        live->setActive(true);
        QCOMPARE(m_players.size(), 1);
    }

    void keyboardZapSettles()
    {
        auto live = makeController();
        live->setZapSettle(30ms);
        QSignalSpy fullScreen(live->preview(), &ChannelPreviewController::fullScreenRequested);
        live->clickChannel(1);
        FakeMediaPlayer *player = m_players.constFirst();
        QCOMPARE(live->currentRow(), 1);
        // Holding Down: the row moves at once, the stream only once the keys settle.
        live->stepChannel(1);
        live->stepChannel(1);
        live->stepChannel(1);
        QCOMPARE(live->currentRow(), 4);
        QCOMPARE(player->opened.size(), 1);
        QTRY_COMPARE(player->opened.size(), 2);
        QCOMPARE(live->preview()->previewedChannel(), live->channels()->at(4));
        live->stepChannel(-100); // clamped to the first row
        QCOMPARE(live->currentRow(), 0);
        live->openCurrentChannel(); // Enter before the settle: full screen on that row at once
        QCOMPARE(fullScreen.size(), 1);
        QCOMPARE(live->preview()->previewedChannel(), live->channels()->at(0));
        QTest::qWait(60);
        QCOMPARE(player->opened.size(), 3);
        // A new list forgets the row.
        live->setSearchText(u"zzzz"_s);
        QCOMPARE(live->currentRow(), -1);
    }

    void fullScreenZapFollowsTheList()
    {
        auto live = makeController();
        QSignalSpy fullScreen(live->preview(), &ChannelPreviewController::fullScreenRequested);
        const int count = live->channels()->rowCount();
        QVERIFY(count >= 3);
        live->clickChannel(0);
        live->openCurrentChannel();
        QCOMPARE(fullScreen.size(), 1);
        FakeMediaPlayer *player = m_players.constFirst();
        const PlayerRequest request = fullScreen.constFirst().constFirst().value<PlayerRequest>();
        QVERIFY(request.channelSwitcher);

        PlayerScreenController page;
        page.setRequest(request);
        page.start();
        QVERIFY(page.handedOver());
        // Up on the first channel goes round to the last one; the list's selection and preview follow
        // (the preview once the keys settle).
        page.overlay()->handleKey(Qt::Key_Up, Qt::NoModifier);
        const CatalogItem last = live->channels()->at(count - 1);
        QCOMPARE(live->currentRow(), count - 1);
        live->settleZap();
        QCOMPARE(live->preview()->previewedChannel(), last);
        QCOMPARE(page.request().title, last.name());
        QCOMPARE(page.request().channelId(), last.id());
        QCOMPARE(player->opened.size(), 2);
        QVERIFY(player->opened.constLast().url.endsWith(u"/"_s + last.id() + u".ts"_s));
        // Down twice: round the end to the second channel.
        page.overlay()->handleKey(Qt::Key_Down, Qt::NoModifier);
        page.overlay()->handleKey(Qt::Key_PageDown, Qt::NoModifier);
        QCOMPARE(live->currentRow(), 1);
        live->settleZap();
        QCOMPARE(live->preview()->previewedChannel(), live->channels()->at(1));
        QCOMPARE(page.request().channelId(), live->channels()->at(1).id());
        QCOMPARE(m_players.size(), 1); // one player throughout
        // Closing the page leaves the preview on the new channel.
        page.closePlayer();
        page.release();
        QCOMPARE(live->preview()->previewedChannel(), live->channels()->at(1));
        QVERIFY(!player->isDisposed());

        // A list of one channel cannot zap.
        QSignalSpy availability(request.channelSwitcher.data(), &ChannelSwitcher::availabilityChanged);
        live->setSearchText(live->channels()->at(1).name());
        QVERIFY(!availability.isEmpty());
        if (live->channels()->rowCount() == 1)
            QVERIFY(!request.channelSwitcher->canSwitch(1));
    }

    void fullScreenZapOpensWhereTheKeysSettle()
    {
        auto live = makeController();
        live->setScope(m_scope.get()); // the catalog is there: nothing is loaded
        live->setZapSettle(30ms);
        QSignalSpy fullScreen(live->preview(), &ChannelPreviewController::fullScreenRequested);
        QVERIFY(live->channels()->rowCount() >= 7);
        live->clickChannel(0);
        live->openCurrentChannel();
        FakeMediaPlayer *player = m_players.constFirst();
        const QString lastKey = LiveTvController::lastChannelKey(m_scope->username());
        const auto lastOf = [](const CatalogItem &channel) {
            const nlohmann::ordered_json record = {{"i", channel.id().toStdString()},
                                                   {"g", channel.categoryId().toStdString()}};
            return std::optional<QString>(QString::fromStdString(record.dump()));
        };
        const std::optional<QString> lastBefore = PreferencesStore::instance().readText(lastKey);
        QCOMPARE(lastBefore, lastOf(live->channels()->at(0)));
        PlayerScreenController page;
        page.setRequest(fullScreen.constFirst().constFirst().value<PlayerRequest>());
        page.start();

        // Down held (auto-repeat), then the desktop's Next: name, logo and guide follow each step at once;
        // no stream opens and the last channel is not rewritten on the way.
        for (int row = 1; row <= 5; ++row) {
            if (row < 5)
                page.overlay()->handleKey(Qt::Key_Down, Qt::NoModifier);
            else
                page.goNext();
            const CatalogItem shown = live->channels()->at(row);
            QCOMPARE(page.request().channelId(), shown.id());
            QCOMPARE(page.request().title, shown.name());
            QCOMPARE(page.request().channelLogo(), shown.icon().value_or(QString()));
            QCOMPARE(live->currentRow(), row);
        }
        QCOMPARE(player->opened.size(), 1);
        QCOMPARE(PreferencesStore::instance().readText(lastKey), lastBefore);

        // Where the keys settle, one stream opens and the last channel is written.
        const CatalogItem settled = live->channels()->at(5);
        QTRY_COMPARE(player->opened.size(), 2);
        QVERIFY(player->opened.constLast().url.endsWith(u"/"_s + settled.id() + u".ts"_s));
        QCOMPARE(live->preview()->previewedChannel(), settled);
        QCOMPARE(PreferencesStore::instance().readText(lastKey), lastOf(settled));
        QCOMPARE(page.request().channelId(), settled.id());

        // Settling by hand (a quality chosen, "Tentar de novo") opens at once, and only once.
        page.overlay()->handleKey(Qt::Key_Up, Qt::NoModifier);
        QCOMPARE(player->opened.size(), 2);
        const CatalogItem above = live->channels()->at(4);
        live->settleZap();
        QCOMPARE(player->opened.size(), 3);
        QCOMPARE(live->preview()->previewedChannel(), above);
        live->settleZap(); // nothing waits any more
        QCOMPARE(player->opened.size(), 3);
        page.closePlayer();
        page.release();
    }

    void aPendingStepStaysOutOfFullScreen()
    {
        auto live = makeController();
        QSignalSpy fullScreen(live->preview(), &ChannelPreviewController::fullScreenRequested);
        live->clickChannel(1);
        FakeMediaPlayer *player = m_players.constFirst();
        // Down, then "Tela cheia" (or a click on the picture) before the step settles: the page shows the
        // channel previewed, and the step never switches the shared player under it.
        live->stepChannel(1);
        QVERIFY(live->zapPending());
        live->preview()->openFullScreen();
        QCOMPARE(fullScreen.size(), 1);
        QCOMPARE(fullScreen.constFirst().constFirst().value<PlayerRequest>().channelId(), live->channels()->at(1).id());
        QVERIFY(!live->zapPending());
        QCOMPARE(live->currentRow(), 1);
        QCOMPARE(live->preview()->previewedChannel(), live->channels()->at(1));
        QCOMPARE(player->opened.size(), 1);
    }

    void doubleClickOpensFullScreenFromAnyRow()
    {
        auto live = makeController();
        QSignalSpy fullScreen(live->preview(), &ChannelPreviewController::fullScreenRequested);
        // The row's first click previews, its quick second click arrives as a double click.
        live->clickChannel(2);
        live->doubleClickChannel(2);
        QCOMPARE(fullScreen.size(), 1);
        QCOMPARE(fullScreen.constFirst().constFirst().value<PlayerRequest>().channelId(), live->channels()->at(2).id());
        QCOMPARE(m_players.constFirst()->opened.size(), 1); // on the stream the first click opened
    }

    void failureIsSharedWithTheFullScreenPage()
    {
        auto live = makeController();
        qint64 now = 1000;
        live->setClock([&now] { return now; });
        QSignalSpy fullScreen(live->preview(), &ChannelPreviewController::fullScreenRequested);
        ChannelPreviewController *preview = live->preview();
        live->clickChannel(0);
        FakeMediaPlayer *player = m_players.constFirst();
        player->reportError(u"http: 404"_s); // the ".m3u8" next
        player->reportError(u"http: 404"_s);
        QVERIFY(preview->failed());
        QCOMPARE(player->opened.size(), 2);

        // A second click on the failed row: the page shows the error and "Tentar de novo".
        now += 1000;
        live->clickChannel(0);
        QCOMPARE(fullScreen.size(), 1);
        PlayerScreenController page;
        page.setRequest(fullScreen.constFirst().constFirst().value<PlayerRequest>());
        page.start();
        QVERIFY(page.hasError());
        QCOMPARE(page.errorText(), u"Canal indisponível no momento."_s);

        // "Tentar de novo" there starts the channel again from the beginning, for the preview too: after
        // Escape the preview shows no "Canal indisponível" over the stream.
        page.retry();
        QVERIFY(!page.hasError());
        QVERIFY(!preview->failed());
        QVERIFY(preview->loading());
        QCOMPARE(player->opened.size(), 3);
        QVERIFY(player->opened.constLast().url.endsWith(u"/"_s + live->channels()->at(0).id() + u".ts"_s));
        preview->handleLogLine(u"first video frame"_s);
        page.closePlayer();
        page.release();
        QVERIFY(!preview->failed());
        QVERIFY(!preview->loading());
    }

    void lockClosedDuringTheLogoWaitCommitsNothing()
    {
        auto live = makeController();
        LogoGate logos;
        live->setLogoPrefetch([&logos](QList<CatalogItem>, std::chrono::milliseconds) -> QCoro::Task<void> {
            co_await qCoro(&logos, &LogoGate::fetched);
        });
        live->setCategoryGate([](QString name, bool) -> QCoro::Task<bool> {
            if (ParentalLock::isAdultName(name))
                ParentalLock::instance().unlock(); // a correct PIN
            co_return true;
        });
        const QString shown = live->committedCategory();
        const QString adultCategory = firstCategory(true);
        auto choosing = live->chooseCategoryAsync(adultCategory);
        QTRY_COMPARE(live->pendingCategory(), adultCategory);

        // A section switch within the 0.7 s closes the lock; then the logos arrive.
        ParentalLock::instance().relock();
        Q_EMIT logos.fetched();
        awaitTask(std::move(choosing));
        QCOMPARE(live->committedCategory(), shown);
        QVERIFY(live->pendingCategory().isEmpty());
        QCOMPARE(live->categories()->selectedId(), shown);
        const QList<CatalogItem> &channels = live->channels()->channels();
        QVERIFY(!channels.isEmpty());
        for (const CatalogItem &channel : channels)
            QVERIFY(!ParentalLock::instance().isHiddenCategory(m_catalog, channel.categoryId()));
    }

    void closingTheLockStopsAnAdultPreview()
    {
        auto live = makeController();
        live->setCategoryGate([](QString name, bool) -> QCoro::Task<bool> {
            if (ParentalLock::isAdultName(name))
                ParentalLock::instance().unlock();
            co_return true;
        });
        ChannelPreviewController *preview = live->preview();
        awaitTask(live->chooseCategoryAsync(firstCategory(true)));
        live->clickChannel(0);
        QVERIFY(preview->hasChannel());
        QCOMPARE(LivePreviewRegistry::instance().current(), live.get());

        // Closing the lock ends the adult channel: no picture, no name for the guide or the media widget.
        ParentalLock::instance().relock();
        QVERIFY(!preview->hasChannel());
        QCOMPARE(preview->channelName(), QString());
        QCOMPARE(preview->streamId(), QString());
        QVERIFY(LivePreviewRegistry::instance().current() != live.get());

        // A channel that is not adult plays on through a lock change.
        live->clickChannel(0);
        const CatalogItem open = preview->previewedChannel();
        QVERIFY(!ParentalLock::isAdultName(m_catalog.categoryName(open.categoryId())));
        ParentalLock::instance().unlock();
        ParentalLock::instance().relock();
        QCOMPARE(preview->previewedChannel(), open);
    }

    void lastChannelAfterRestart()
    {
        const QString category = secondNonAdultCategory();
        QString id;
        {
            auto live = makeController();
            live->setScope(m_scope.get()); // the catalog is there: nothing is loaded
            awaitTask(live->chooseCategoryAsync(category));
            live->clickChannel(2);
            id = live->channels()->at(2).id();
        }
        QVERIFY(PreferencesStore::instance().readText(LiveTvController::lastChannelKey(u"demo"_s)));

        // The next start opens on that channel's category with the channel chosen, not playing.
        LiveTvController restarted;
        restarted.preview()->setPlayerFactory([this](QObject *parent) {
            auto *player = new FakeMediaPlayer(parent);
            m_players.append(player);
            return player;
        });
        restarted.setLogoPrefetch([](QList<CatalogItem>, std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        restarted.setScope(m_scope.get());
        QTRY_VERIFY_WITH_TIMEOUT(restarted.loaded(), 20000);
        QCOMPARE(restarted.committedCategory(), category);
        QCOMPARE(restarted.currentRow(), 2);
        QCOMPARE(restarted.channels()->at(2).id(), id);
        QVERIFY(!restarted.preview()->hasChannel());
        restarted.openCurrentChannel(); // Enter plays it
        QCOMPARE(restarted.preview()->streamId(), id);

        // A damaged value is no last channel.
        PreferencesStore::instance().writeText(LiveTvController::lastChannelKey(u"demo"_s), u"{not json"_s);
        LiveTvController damaged;
        damaged.setLogoPrefetch([](QList<CatalogItem>, std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        damaged.setScope(m_scope.get());
        QTRY_VERIFY_WITH_TIMEOUT(damaged.loaded(), 20000);
        QCOMPARE(damaged.committedCategory(), firstCategory(false));
        QCOMPARE(damaged.currentRow(), -1);
    }

    void qualityChips()
    {
        auto live = makeController();
        const CatalogItem channel = channelWithVariants();
        QVERIFY(!channel.isNull());
        ChannelPreviewController *preview = live->preview();
        preview->previewChannel(channel);
        FakeMediaPlayer *player = m_players.constFirst();
        const QList<QualityVariant> variants = preview->variants();
        QVERIFY(variants.size() >= 2);
        QCOMPARE(preview->qualityOptions()->rowCount(), variants.size());
        QualityOptionModel *chips = preview->qualityOptions();
        QCOMPARE(chips->data(chips->index(0), QualityOptionModel::LabelRole).toString(), variants.constFirst().label);
        QCOMPARE(chips->data(chips->index(0), QualityOptionModel::ValueRole).toString(),
                 variants.constFirst().item.id());

        // The first picture redraws the picture's state, not the channel's texts and chips.
        QSignalSpy channelChanges(preview, &ChannelPreviewController::channelChanged);
        QSignalSpy pictureChanges(preview, &ChannelPreviewController::pictureChanged);
        QSignalSpy chipResets(chips, &QAbstractItemModel::modelReset);
        QVERIFY(preview->loading());
        preview->handleLogLine(u"first video frame"_s);
        QVERIFY(!preview->loading());
        QCOMPARE(pictureChanges.size(), 1);
        QCOMPARE(channelChanges.size(), 0);
        QCOMPARE(chipResets.size(), 0);

        // The chosen chip does nothing.
        preview->chooseQuality(channel.id());
        QCOMPARE(player->opened.size(), 1);

        // Another chip switches the stream and keeps the channel's name and chips.
        const QualityVariant other = *std::find_if(variants.begin(), variants.end(),
                                                   [&](const QualityVariant &v) { return v.item.id() != channel.id(); });
        preview->chooseQuality(other.item.id());
        QCOMPARE(player->opened.size(), 2);
        QVERIFY(player->opened.constLast().url.contains(u"/"_s + other.item.id() + u".ts"_s));
        QCOMPARE(preview->channelName(), channel.name());
        QCOMPARE(preview->streamId(), other.item.id());
        QCOMPARE(preview->variants().size(), variants.size());

        // Full screen on another variant of the previewed channel keeps the stream.
        QSignalSpy fullScreen(preview, &ChannelPreviewController::fullScreenRequested);
        preview->openChannelFullScreen(channel);
        QCOMPARE(player->opened.size(), 2);
        QCOMPARE(fullScreen.size(), 1);
        // A variant chosen in the player page reopens the shared player.
        const PlayerRequest request = fullScreen.constFirst().constFirst().value<PlayerRequest>();
        QCOMPARE(request.qualityVariants.size(), variants.size());
        request.onQualityChosen(variants.constFirst().item.id() == preview->streamId() ? variants.constLast()
                                                                                        : variants.constFirst());
        QCOMPARE(player->opened.size(), 3);
    }

    void previewBringsBackAChannelThatPlayed()
    {
        auto live = makeController();
        const CatalogItem channel = live->channels()->at(0);
        ChannelPreviewController *preview = live->preview();
        const QString redirected = m_server.providerUrl() + u"/live-play/"_s + channel.id() + u".ts?token=demo"_s;
        RedirectCache::instance().store(m_scope->credentials(), channel.id(), redirected);
        preview->previewChannel(channel);
        FakeMediaPlayer *player = m_players.constFirst();
        LiveReconnector *reconnect = preview->reconnector();
        reconnect->setTiming({.firstDelay = 30ms, .maxDelay = 60ms, .giveUp = 600ms, .stall = 10s});
        player->reportMoving(1);
        preview->handleLogLine(u"first video frame"_s);
        player->reportMoving(2);

        // A drop after it played: reopened by the reconnector from the plain address, with the badge
        // and without the first-open rule's ".m3u8" or the spinner.
        player->reportError(u"tcp: Connection reset by peer"_s);
        QVERIFY(preview->reconnecting());
        QVERIFY(!preview->loading());
        QTRY_COMPARE(player->opened.size(), 2);
        QVERIFY(player->opened.constLast().url.endsWith(u"/"_s + channel.id() + u".ts"_s));
        QVERIFY(!player->opened.constLast().url.contains(u"token"_s));
        player->reportMoving(0.5);
        QVERIFY(preview->reconnecting()); // one position is no progress yet
        player->reportMoving(0.9);
        QVERIFY(!preview->reconnecting());
        QVERIFY(!preview->failed());

        // Down for good: after the give-up time, the failed view.
        player->reportError(u"stream ended early at 3.0 s of 3.0 s"_s);
        QVERIFY(preview->reconnecting());
        QTRY_VERIFY_WITH_TIMEOUT(preview->failed(), 5000);
        QVERIFY(!preview->reconnecting());
        QVERIFY(player->opened.size() >= 3);
        for (const QString &url : player->openedUrls())
            QVERIFY(!url.endsWith(u".m3u8"_s));

        // Leaving the section forgets the stream.
        preview->stopPreview();
        QVERIFY(!reconnect->watching());
    }

    void previewRecoveryOrder()
    {
        auto live = makeController();
        const CatalogItem channel = live->channels()->at(0);
        ChannelPreviewController *preview = live->preview();
        const QString redirected = m_server.providerUrl() + u"/live-play/"_s + channel.id() + u".ts?token=demo"_s;
        RedirectCache::instance().store(m_scope->credentials(), channel.id(), redirected);

        QStringList console;
        static QStringList *sink = nullptr;
        sink = &console;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            sink->append(text);
        });
        preview->previewChannel(channel);
        FakeMediaPlayer *player = m_players.constFirst();
        QCOMPARE(player->opened.constLast().url, redirected);
        QVERIFY(preview->loading());

        const QString secretUrl = u"http://127.0.0.1/live/demo/demo/"_s + channel.id() + u".ts"_s;
        player->reportError(u"tcp: Connection refused "_s + secretUrl);
        QVERIFY(player->opened.constLast().url.endsWith(u"/"_s + channel.id() + u".ts"_s)); // plain address
        QVERIFY(!player->opened.constLast().url.contains(u"token"_s));
        player->reportError(u"http: 404"_s);
        QVERIFY(player->opened.constLast().url.endsWith(u".m3u8"_s));
        QVERIFY(!preview->failed());
        player->reportError(u"http: 404"_s);
        QVERIFY(preview->failed());
        QCOMPARE(player->opened.size(), 3);
        qInstallMessageHandler(previous);

        QCOMPARE(console.filter(u"erro: "_s).size(), 3);
        for (const QString &line : std::as_const(console))
            QVERIFY2(!line.contains(u"/demo/demo/"_s), qPrintable(line));

        // "Tentar de novo" starts from the beginning; the first picture ends the wait.
        preview->retry();
        QCOMPARE(player->opened.size(), 4);
        QVERIFY(!preview->failed());
        QVERIFY(preview->loading());
        preview->handleLogLine(u"Some other line"_s);
        QVERIFY(preview->loading());
        preview->handleLogLine(u"first video frame after restart shown"_s);
        QVERIFY(!preview->loading());
    }

    void badInputKeepsTheScreenWorking_data()
    {
        QTest::addColumn<int>("oddityValue");
        QTest::addColumn<QString>("console"); // what the console says about it (a pattern)

        QTest::addRow("a channel with no name") << int(Oddity::NoName) << uR"(\[previa\] channel \d+ \(no name\) on player)"_s;
        QTest::addRow("a channel with no logo") << int(Oddity::NoLogo) << uR"(\[previa\] channel \d+ \(.+\) on player)"_s;
        QTest::addRow("a logo that is not an image") << int(Oddity::LogoNotImage)
                                                     << uR"(\[capas\] failed: capa: not a decodable image)"_s;
        QTest::addRow("a guide answer that is HTML") << int(Oddity::GuideIsHtml)
                                                     << uR"(\[guia\] erro: get_short_epg failed: )"_s;
        QTest::addRow("a stream that never sends a picture")
            << int(Oddity::NoPicture) << uR"(\[previa\] no picture from channel \d+ after \d+ s: no data has come)"_s;
    }
    // The first channel of a category spoiled one way: the list, the preview and the guide go on with
    // what they have, and the console says what was wrong.
    void badInputKeepsTheScreenWorking()
    {
        QFETCH(int, oddityValue);
        const auto oddity = Oddity(oddityValue);
        QFETCH(QString, console);
        const QString category = firstCategory(false);
        // One row per channel: quality variants are already folded together.
        QList<CatalogItem> items = makeController()->channelsOf(category);
        QVERIFY(items.size() >= 2);
        const CatalogItem &original = items.constFirst();
        const QString id = original.id();
        // An address of its own for the broken logo: the other rows leave the good one in the caches.
        const QString logoUrl = m_server.providerUrl() + u"/logos/"_s + id + u".png"_s
                                + (oddity == Oddity::LogoNotImage ? u"?broken"_s : QString());
        const CatalogItem spoiled(CatalogKind::canais, id, oddity == Oddity::NoName ? QString() : original.name(),
                                  oddity == Oddity::NoLogo ? std::nullopt : std::optional<QString>(logoUrl),
                                  original.extension(), category, original.added(), original.rating());
        items[0] = spoiled;
        const Catalog variant =
            Catalog::fromItems(CatalogKind::canais, 0, {{category, u"Notícias"_s, items.size()}}, items);
        GuideCache::instance().clear();
        if (oddity == Oddity::LogoNotImage) {
            DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, QString(u"/logos/"_s + id + u".png"_s)},
                                                                      {u"fault"_s, u"html"_s},
                                                                      {u"times"_s, -1}});
        } else if (oddity == Oddity::GuideIsHtml) {
            DemoControl::addFault(m_server.providerUrl(), QJsonObject{{u"path"_s, u"/player_api.php"_s},
                                                                      {u"action"_s, u"get_short_epg"_s},
                                                                      {u"fault"_s, u"html"_s},
                                                                      {u"times"_s, -1}});
        }

        static QMutex sinkLock;
        static QStringList *sink = nullptr;
        QStringList lines;
        {
            QMutexLocker locker(&sinkLock);
            sink = &lines;
        }
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
                QMutexLocker locker(&sinkLock);
                if (sink)
                    sink->append(u"[%1] %2"_s.arg(QString::fromUtf8(consoleCategoryName(context.category)), text));
            });
        auto heard = [&] {
            QMutexLocker locker(&sinkLock);
            return !lines.filter(QRegularExpression(console)).isEmpty();
        };

        // The real guide, redirect and logo work against the demo server; only the player is scripted.
        {
            qint64 clockAheadMs = 0; // the controller's clock, moved past the double click
            LiveTvController live;
            live.preview()->setPlayerFactory([this](QObject *parent) {
                auto *player = new FakeMediaPlayer(parent);
                m_players.append(player);
                return player;
            });
            live.preview()->setPictureWait(50ms);
            live.setClock([&clockAheadMs] { return QDateTime::currentMSecsSinceEpoch() + clockAheadMs; });
            live.adoptCatalog(variant);
            live.setScope(m_scope.get());
            awaitTask(live.chooseCategoryAsync(category)); // the batch and the logos, now with the account
            live.clickChannel(0);
            QTRY_VERIFY_WITH_TIMEOUT(heard(), 10000);

            // What it has is shown: the row, the preview of its stream, the guide as empty.
            LiveChannelModel *channels = live.channels();
            QCOMPARE(channels->data(channels->index(0), LiveChannelModel::NameRole).toString(), spoiled.name());
            QCOMPARE(channels->data(channels->index(0), LiveChannelModel::LogoRole).toString(),
                     spoiled.icon().value_or(QString()));
            QCOMPARE(live.preview()->streamId(), id);
            QCOMPARE(live.preview()->channelName(), spoiled.name());
            QVERIFY(!live.preview()->failed());
            QVERIFY(live.preview()->loading()); // the scripted stream never shows a picture
            FakeMediaPlayer *player = m_players.constLast();
            QCOMPARE(player->opened.size(), 1);
            QVERIFY(player->opened.constFirst().url.contains(u"/"_s + id + u"."_s));
            if (oddity == Oddity::GuideIsHtml) {
                QTRY_VERIFY(GuideCache::instance().fresh(m_scope->credentials(), id).has_value());
                QVERIFY(GuideCache::instance().fresh(m_scope->credentials(), id)->isEmpty());
            }
            // And the screen goes on: the next channel previews on the same player.
            clockAheadMs += 1000; // past the double-click window
            live.clickChannel(1);
            QCOMPARE(live.preview()->streamId(), items.at(1).id());
            QCOMPARE(player->opened.size(), 2);
        }
        qInstallMessageHandler(previous);
        {
            QMutexLocker locker(&sinkLock);
            sink = nullptr;
        }
        DemoControl::clearFaults(m_server.providerUrl());
        for (const QString &line : std::as_const(lines))
            QVERIFY2(!line.contains(u"/demo/demo/"_s) && !line.contains(u"password=demo"_s), qPrintable(line));
    }

    void newerBatchStopsOlder()
    {
        auto live = makeController();
        QStringList prepared;
        live->setChannelPreparation([&prepared](CatalogItem channel) -> QCoro::Task<void> {
            prepared.append(channel.id());
            co_await QCoro::sleepFor(20ms);
        });
        QSignalSpy finished(live.get(), &LiveTvController::batchFinished);
        const QString first = firstCategory(false);
        live->chooseCategory(first);
        live->chooseCategory(secondNonAdultCategory());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(finished.constFirst().constFirst().toInt(), live->prefetchGeneration());
        // The older batch stopped after its first pair; the newer one took the first 24.
        const qsizetype newer = std::min<qsizetype>(LiveTvController::batchSize,
                                                    live->channelsOf(secondNonAdultCategory()).size());
        QCOMPARE(prepared.size(), 2 + newer);
    }
};

QTEST_GUILESS_MAIN(TestLiveTvController)
#include "tst_live_tv_controller_demo.moc"
