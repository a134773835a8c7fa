#pragma once

#include "playback/AbstractMediaPlayer.h"

#include <QFlags>
#include <QString>
#include <QVariant>

#include <mpv/client.h>

/// The libmpv properties a player observes. The value is the observation's userdata, so a change
/// event names its property without comparing strings.
enum class MpvProperty : quint64 {
    Pause = 1,
    TimePos,
    Duration,
    PausedForCache,
    EofReached,
    Volume,
    Speed,
    SubText,
    SecondarySubText,
    TrackList,
};

struct MpvObservedProperty
{
    MpvProperty property;
    const char *name;
    mpv_format format;
};

/// Each observed property once: its enum, its libmpv name, the format it is asked in.
inline constexpr MpvObservedProperty mpvObservedProperties[] = {
    {MpvProperty::Pause, "pause", MPV_FORMAT_FLAG},
    {MpvProperty::TimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {MpvProperty::Duration, "duration", MPV_FORMAT_DOUBLE},
    {MpvProperty::PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {MpvProperty::EofReached, "eof-reached", MPV_FORMAT_FLAG},
    {MpvProperty::Volume, "volume", MPV_FORMAT_DOUBLE},
    {MpvProperty::Speed, "speed", MPV_FORMAT_DOUBLE},
    {MpvProperty::SubText, "sub-text", MPV_FORMAT_STRING},
    {MpvProperty::SecondarySubText, "secondary-sub-text", MPV_FORMAT_STRING},
    {MpvProperty::TrackList, "track-list", MPV_FORMAT_NODE},
};

/// What a player knows of its libmpv instance: the values it reports, and where an open stands.
struct MpvPlayerState
{
    PlayerState player;
    QString subText;
    QString secondarySubText;
    /// Opens asked for whose file libmpv has not started yet: positions reported meanwhile (and
    /// errors) belong to what played before.
    int pendingStarts = 0;
    bool loadingFile = false;
    /// A file is loaded (started and not ended or stopped).
    bool hasMedia = false;
    bool pausedForCache = false;
};

/// One thing libmpv reported, taken out of its event.
struct MpvReport
{
    enum Kind { PropertyChanged, FileStarted, PlaybackRestarted, FileEnded };
    Kind kind = PropertyChanged;
    MpvProperty property = MpvProperty::Pause; ///< PropertyChanged only
    /// The new value: invalid when the property is unavailable; a bool (flag), a double (number),
    /// a QString (text) or the node's QVariant (track-list).
    QVariant value;

    static MpvReport change(MpvProperty property, QVariant value) { return {PropertyChanged, property, std::move(value)}; }
    static MpvReport event(Kind kind) { return {kind, MpvProperty::Pause, {}}; }
};

/// What a report changed, so the player emits the signals for it.
enum class MpvChange {
    Playing = 0x1,
    Position = 0x2,
    Duration = 0x4,
    Buffering = 0x8,
    EofReached = 0x10,
    SubText = 0x20,
    SecondarySubText = 0x40,
    Tracks = 0x80,
    CurrentTracks = 0x100,
    FileStarted = 0x200,
    PlaybackRestarted = 0x400,
    /// The end was reached: whether it came too early is judged once the drain's other values are in.
    EndCheck = 0x800,
    /// A position of the current file arrived (whether or not it differs).
    PositionReported = 0x1000,
};
Q_DECLARE_FLAGS(MpvChanges, MpvChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(MpvChanges)

struct MpvStateChange
{
    MpvPlayerState state;
    MpvChanges changes;
};

/// The state after `report`, and what changed. Pure: no libmpv, no signals.
MpvStateChange applyMpvReport(MpvPlayerState state, const MpvReport &report);

/// An event's property value as MpvReport carries it (`data` as libmpv hands it, in `format`).
QVariant mpvPropertyValue(int format, const void *data);
