#pragma once

#include "FakeMediaPlayer.h"

#include "livetv/LiveTvController.h"
#include "playback/ChannelSwitcher.h"
#include "player/PlayerScreenController.h"

#include <QStringList>

#include <memory>

/// A channel list as the live TV screen offers it: steps wrap round and each switch plays the
/// channel on the shared player.
class ListSwitcher : public ChannelSwitcher
{
public:
    ListSwitcher(AbstractMediaPlayer *player, QStringList names) : m_player(player), m_names(std::move(names)) {}

    int row = 0;

    bool canSwitch(int delta) const override { return delta != 0 && m_names.size() > 1; }
    std::optional<PlayerRequest> switchChannel(int delta) override
    {
        const int count = int(m_names.size());
        row = ((row + delta) % count + count) % count;
        PlayerRequest request = channelRequest(row, m_names.at(row));
        m_player->open(MediaRequest::withBrowserAgent(request.url));
        return request;
    }

    static PlayerRequest channelRequest(int row, const QString &name)
    {
        using namespace Qt::StringLiterals;
        PlayerRequest request;
        request.isLive = true;
        request.url = u"http://127.0.0.1:1/live/demo/demo/%1.ts"_s.arg(3000 + row);
        request.title = name;
        request.channel = CatalogItem(CatalogKind::canais, QString::number(3000 + row), name,
                                      u"http://logos/%1.png"_s.arg(row));
        return request;
    }

private:
    AbstractMediaPlayer *m_player;
    QStringList m_names;
};

/// A player page on a scripted player, without libmpv, a server or a window.
inline std::unique_ptr<PlayerScreenController> makePlayerPage(const PlayerRequest &request,
                                                              QPointer<FakeMediaPlayer> *own = nullptr)
{
    auto screen = std::make_unique<PlayerScreenController>();
    PlayerScreenController::Dependencies deps;
    deps.credentials = []() -> std::optional<ServerCredentials> { return std::nullopt; };
    deps.seriesInfo = [](QString) -> QCoro::Task<SeriesInfo> { co_return SeriesInfo(); };
    deps.warmUpStills = [](QList<CoverRequest>, std::chrono::milliseconds, QPointer<QObject>) -> QCoro::Task<void> {
        co_return;
    };
    deps.createPlayer = [own](QObject *parent) -> AbstractMediaPlayer * {
        auto *player = new FakeMediaPlayer(parent);
        if (own)
            *own = player;
        return player;
    };
    screen->setDependencies(std::move(deps));
    screen->setRequest(request);
    return screen;
}

/// A live TV screen over three channels of one category ("Canal Zero" with the logo
/// "http://logos/0.png", "Canal Um", "Canal Dois", stream ids 3000 to 3002), previewing on scripted
/// players (`players` collects them), with nothing fetched in the background.
inline std::unique_ptr<LiveTvController> makeLiveScreen(QList<QPointer<FakeMediaPlayer>> *players)
{
    using namespace Qt::StringLiterals;
    auto live = std::make_unique<LiveTvController>();
    live->preview()->setPlayerFactory([players](QObject *parent) -> AbstractMediaPlayer * {
        auto *player = new FakeMediaPlayer(parent);
        players->append(player);
        return player;
    });
    live->setLogoPrefetch([](QList<CatalogItem>, std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    live->setChannelPreparation([](CatalogItem) -> QCoro::Task<void> { co_return; });
    live->setZapSettle(std::chrono::milliseconds(20));
    QList<CatalogItem> channels;
    const QStringList names{u"Canal Zero"_s, u"Canal Um"_s, u"Canal Dois"_s};
    for (int row = 0; row < names.size(); ++row) {
        channels.append(CatalogItem(CatalogKind::canais, QString::number(3000 + row), names.at(row),
                                    row == 0 ? std::optional<QString>(u"http://logos/0.png"_s) : std::nullopt,
                                    std::nullopt, u"1"_s));
    }
    live->adoptCatalog(Catalog::fromItems(CatalogKind::canais, 0, {{u"1"_s, u"Notícias"_s, 3}}, channels));
    return live;
}
