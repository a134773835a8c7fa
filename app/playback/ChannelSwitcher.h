#pragma once

#include "playback/PlayerRequest.h"

#include <QObject>

#include <optional>

/// Moves a full-screen live player to the neighbouring channels of the list the user came from. The
/// list's owner implements it and puts it in the request it hands over; the player page (Up/Down,
/// Page Up/Page Down) and the desktop's media controls (Next/Previous) go through it, so the list's
/// selection and its preview follow whichever way the channel changed.
class ChannelSwitcher : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether a step of `delta` channels leads to another channel.
    virtual bool canSwitch(int delta) const = 0;
    /// Steps `delta` channels through the list (wrapping round at its ends), starts that channel on
    /// the shared player and returns the request describing it; none when there is nowhere to go.
    virtual std::optional<PlayerRequest> switchChannel(int delta) = 0;

Q_SIGNALS:
    /// canSwitch may answer differently (the list changed).
    void availabilityChanged();
};
