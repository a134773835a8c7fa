#pragma once

#include "FakeMediaPlayer.h"

#include "playback/ChannelSwitcher.h"
#include "playback/PlayerScreenController.h"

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
    deps.warmUpStills = [](QStringList, std::chrono::milliseconds, QPointer<QObject>) -> QCoro::Task<void> {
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
