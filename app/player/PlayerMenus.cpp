/*
 * Keeps which menu is open and the data its entries are drawn from, and carries a picked entry to
 * the player. New tracks and a change of menu both pass through update(), which redraws the model
 * from m_source.
 */
#include "player/PlayerMenus.h"

#include "player/PlayerText.h"

using namespace Qt::StringLiterals;

PlayerMenus::PlayerMenus(PlayerOverlay *overlay, QObject *parent) : QObject(parent), m_overlay(overlay) {}

void PlayerMenus::setTracks(const PlayerTrackLists &tracks, const PlayerTrack &audio, const PlayerTrack &subtitle)
{
    m_source.tracks = tracks;
    m_source.audioTrack = audio;
    m_source.subtitleTrack = subtitle;
    update();
}

void PlayerMenus::update()
{
    m_model.update(m_openMenu, m_source);
}

QString PlayerMenus::speedButtonLabel() const
{
    return rate() == 1.0 ? u"Velocidade"_s : PlayerText::speedNumber(rate()) + u"×"_s;
}

void PlayerMenus::setOpenMenu(PlayerMenuModel::Kind menu)
{
    if (m_openMenu == menu)
        return;
    // The model is redrawn before the signal, so listeners find the entries of the new menu.
    m_openMenu = menu;
    update();
    Q_EMIT openMenuChanged();
}

void PlayerMenus::show(PlayerMenuModel::Kind menu)
{
    setOpenMenu(menu);
    m_overlay->holdControls();
}

void PlayerMenus::close()
{
    setOpenMenu(PlayerMenuModel::Kind::None);
}

void PlayerMenus::choose(int index)
{
    // This is a copy, so it survives setTracks rebuilding the rows while the choice is being
    // applied.
    const std::optional<PlayerMenuEntry> entry = m_model.entryAt(index);
    if (!entry)
        return;
    switch (m_openMenu) {
    case PlayerMenuModel::Kind::Subtitles:
        if (m_player)
            m_player->setSubtitleTrack(entry->track);
        break;
    case PlayerMenuModel::Kind::Audio:
        if (m_player)
            m_player->setAudioTrack(entry->track);
        break;
    case PlayerMenuModel::Kind::Speed:
        if (m_player)
            m_player->setRate(entry->speed);
        // Tracks are marked from what setTracks brings, but the rate is recorded here, even with
        // no player set.
        if (m_source.rate != entry->speed) {
            m_source.rate = entry->speed;
            Q_EMIT rateChanged();
        }
        break;
    case PlayerMenuModel::Kind::None:
        return;
    }
    close();
    m_overlay->restartHideTimer();
}
