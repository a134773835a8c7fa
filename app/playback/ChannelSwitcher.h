#pragma once

#include "playback/PlayerRequest.h"

#include <QObject>

#include <optional>

/// Moves a full-screen live player to the neighbouring channels of the list the user came from. The
/// list's owner implements it and puts it in the request it hands over; the player page (Up/Down,
/// Page Up/Page Down) and the desktop's media controls (Next/Previous) go through it, so the list's
/// selection and its preview follow whichever way the channel changed.
///
/// The list's preview and the page play on one player, so they share the channel's failure too: the
/// page shows the preview's "unavailable" state, and the page's retry is the preview's.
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
    /// Whether the channel on the shared player was given up on (its recovery found no stream).
    virtual bool channelFailed() const { return false; }
    /// Starts the channel on the shared player again from the beginning, as the list's own retry
    /// does; false when the list has no such retry.
    virtual bool retryChannel() { return false; }

Q_SIGNALS:
    /// canSwitch may answer differently (the list changed).
    void availabilityChanged();
    /// channelFailed may answer differently.
    void channelFailedChanged();
};
