#pragma once

#include "playback/AbstractMediaPlayer.h"
#include "player/PlayerMenuModel.h"
#include "player/PlayerOverlay.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The subtitle, audio and speed menus of the player page: which one is open, its entries (`model`,
/// following the player's tracks while it is open), and the speed chosen. The controls stay while a
/// menu is open.
class PlayerMenus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen owns its menus")
    Q_PROPERTY(PlayerMenuModel::Kind openMenu READ openMenu NOTIFY openMenuChanged)
    Q_PROPERTY(PlayerMenuModel *model READ model CONSTANT)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(QString speedButtonLabel READ speedButtonLabel NOTIFY rateChanged)

public:
    /// `overlay` (which outlives the menus) holds the controls while a menu is open.
    explicit PlayerMenus(PlayerOverlay *overlay, QObject *parent = nullptr);

    /// The player choices go to; none until playback starts.
    void setPlayer(AbstractMediaPlayer *player) { m_player = player; }
    /// The player's tracks and current choices, as it reports them.
    void setTracks(const PlayerTrackLists &tracks, const PlayerTrack &audio, const PlayerTrack &subtitle);

    PlayerMenuModel::Kind openMenu() const { return m_openMenu; }
    bool isOpen() const { return m_openMenu != PlayerMenuModel::Kind::None; }
    PlayerMenuModel *model() { return &m_model; }
    double rate() const { return m_source.rate; }
    /// "Velocidade" at normal speed, else the speed ("1.25×").
    QString speedButtonLabel() const;

    Q_INVOKABLE void show(PlayerMenuModel::Kind menu);
    Q_INVOKABLE void close();
    /// An entry of the open menu (its row in `model`): the player takes it and the menu closes.
    Q_INVOKABLE void choose(int index);

Q_SIGNALS:
    void openMenuChanged();
    void rateChanged();

private:
    void setOpenMenu(PlayerMenuModel::Kind menu);
    void update();

    PlayerOverlay *m_overlay;
    QPointer<AbstractMediaPlayer> m_player;
    PlayerMenuModel::Kind m_openMenu = PlayerMenuModel::Kind::None;
    PlayerMenuModel::Source m_source;
    PlayerMenuModel m_model;
};
