/*
 * Works out the next player state from one libmpv report, together with flags for what changed. A
 * raw event value first becomes a QVariant in mpvPropertyValue(); applyMpvReport() then handles
 * file events itself and passes property changes to applyProperty(). Most values are compared with
 * the old ones first, so a repeated report raises no flag. Buffering is derived from two inputs,
 * which is why file events and the cache property both go through updateBuffering().
 */
#include "playback/MpvPlayerEvents.h"

#include "playback/MpvNode.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An unavailable property arrives as an invalid QVariant and reads as false here, so callers for
// whom that differs from "off" must check validity themselves.
bool flagOf(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool && value.toBool();
}

double numberOf(const QVariant &value, double fallback)
{
    // Only doubles count, which suffices because mpvPropertyValue() turns top-level integers into
    // doubles; an unavailable value yields the fallback.
    return value.typeId() == QMetaType::Double ? value.toDouble() : fallback;
}

QString textOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

PlayerTrack trackFromMap(const QVariantMap &map)
{
    return PlayerTrack(map.value(u"id"_s).toString(), map.value(u"title"_s).toString(),
                       map.value(u"lang"_s).toString());
}

void updateBuffering(MpvStateChange &out)
{
    // Loading and waiting for the cache can overlap. If the cache runs dry while a file loads, the
    // end of loading leaves buffering true and raises no flag; only when the cache wait ends too
    // does it turn false.
    const bool buffering = out.state.loadingFile || out.state.pausedForCache;
    if (buffering == out.state.player.buffering)
        return;
    out.state.player.buffering = buffering;
    out.changes |= MpvChange::Buffering;
}

void applyTrackList(MpvStateChange &out, const QVariantList &list)
{
    PlayerState &player = out.state.player;
    PlayerTrackLists tracks;
    PlayerTrack audio;
    PlayerTrack subtitle;
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        const QString type = map.value(u"type"_s).toString();
        const PlayerTrack track = trackFromMap(map);
        const bool selected = map.value(u"selected"_s).toBool();
        if (type == u"video") {
            tracks.video.append(track);
        } else if (type == u"audio") {
            tracks.audio.append(track);
            if (selected)
                audio = track;
        } else if (type == u"sub") {
            // The first selected subtitle track wins, since libmpv can have a second one selected
            // for the secondary subtitles; for audio a later selected entry would replace an
            // earlier one.
            tracks.subtitle.append(track);
            if (selected && subtitle.isNull())
                subtitle = track;
        }
    }
    // With a known list, "nothing selected" is itself a choice: no subtitles, no audio.
    const bool known = !list.isEmpty();
    // An empty list skips this and leaves both tracks default-constructed, meaning "not known
    // yet". A list with audio 1 selected and subtitle 1 unselected gives audio 1 and noTrack() for
    // subtitles.
    if (known && audio.isNull())
        audio = PlayerTrack::noTrack();
    if (known && subtitle.isNull())
        subtitle = PlayerTrack::noTrack();
    if (!(tracks == player.tracks)) {
        player.tracks = tracks;
        out.changes |= MpvChange::Tracks;
    }
    if (!(audio == player.audioTrack) || !(subtitle == player.subtitleTrack)) {
        player.audioTrack = audio;
        player.subtitleTrack = subtitle;
        out.changes |= MpvChange::CurrentTracks;
    }
}

void applyProperty(MpvStateChange &out, MpvProperty property, const QVariant &value)
{
    MpvPlayerState &state = out.state;
    PlayerState &player = state.player;
    const bool none = !value.isValid();
    switch (property) {
    case MpvProperty::Pause: {
        // An unavailable pause would read as "playing" through flagOf(), hence the check of `none`
        // before the value is used.
        const bool playing = !flagOf(value);
        if (none || playing == player.playing)
            return;
        player.playing = playing;
        out.changes |= MpvChange::Playing;
        return;
    }
    case MpvProperty::TimePos: {
        // Positions of the file being replaced say nothing about the one being opened.
        if (state.pendingStarts > 0)
            return;
        // Files whose first packets carry negative timestamps report a position slightly below zero
        // right after a seek to the start.
        const double seconds = std::max(0.0, numberOf(value, 0));
        // Set before the comparison, so a report that repeats the old position still shows that
        // the current file is delivering positions.
        out.changes |= MpvChange::PositionReported;
        if (seconds != player.position) {
            player.position = seconds;
            out.changes |= MpvChange::Position;
        }
        return;
    }
    case MpvProperty::Duration: {
        const double duration = numberOf(value, 0);
        if (duration == player.duration)
            return;
        player.duration = duration;
        out.changes |= MpvChange::Duration;
        return;
    }
    case MpvProperty::PausedForCache:
        state.pausedForCache = flagOf(value);
        updateBuffering(out);
        return;
    case MpvProperty::EofReached: {
        const bool eof = flagOf(value);
        if (eof == player.eofReached)
            return;
        player.eofReached = eof;
        // Only the step from false to true asks for the end check; leaving the end, as after a
        // seek back, raises EofReached alone.
        if (eof)
            out.changes |= MpvChange::EndCheck;
        out.changes |= MpvChange::EofReached;
        return;
    }
    case MpvProperty::Volume:
        // Volume and speed are stored without a change flag, and an unavailable value keeps the
        // last known one.
        player.volume = numberOf(value, player.volume);
        return;
    case MpvProperty::Speed:
        player.rate = numberOf(value, player.rate);
        return;
    case MpvProperty::SubText: {
        const QString text = textOf(value);
        if (text == state.subText)
            return;
        state.subText = text;
        out.changes |= MpvChange::SubText;
        return;
    }
    case MpvProperty::SecondarySubText: {
        const QString text = textOf(value);
        if (text == state.secondarySubText)
            return;
        state.secondarySubText = text;
        out.changes |= MpvChange::SecondarySubText;
        return;
    }
    case MpvProperty::TrackList:
        // An unavailable list leaves the known tracks alone, whereas a valid but empty one clears
        // them.
        if (!none)
            applyTrackList(out, value.toList());
        return;
    }
}

} // namespace

MpvStateChange applyMpvReport(MpvPlayerState state, const MpvReport &report)
{
    MpvStateChange out{std::move(state), {}};
    switch (report.kind) {
    case MpvReport::PropertyChanged:
        applyProperty(out, report.property, report.value);
        break;
    case MpvReport::FileStarted:
        // With two opens outstanding, the first start lowers the count from 2 to 1, so positions
        // are still ignored until the second start brings it to 0. The check keeps a start nobody
        // counted from making it negative.
        if (out.state.pendingStarts > 0)
            --out.state.pendingStarts;
        out.state.hasMedia = true;
        out.state.loadingFile = true;
        updateBuffering(out);
        out.changes |= MpvChange::FileStarted;
        break;
    case MpvReport::PlaybackRestarted:
        out.state.loadingFile = false;
        updateBuffering(out);
        out.changes |= MpvChange::PlaybackRestarted;
        break;
    case MpvReport::FileEnded:
        // The end of a file being replaced is followed by the start of the next one.
        if (out.state.pendingStarts == 0)
            out.state.hasMedia = false;
        // A file can end before playback ever restarted, for example when it fails to load;
        // without this, buffering would stay true.
        out.state.loadingFile = false;
        updateBuffering(out);
        break;
    }
    return out;
}

QVariant mpvPropertyValue(int format, const void *data)
{
    if (!data)
        return {};
    switch (format) {
    case MPV_FORMAT_FLAG:
        return *static_cast<const int *>(data) != 0;
    case MPV_FORMAT_DOUBLE:
        return *static_cast<const double *>(data);
    case MPV_FORMAT_INT64:
        // Made a double because numberOf() accepts no other type.
        return double(*static_cast<const int64_t *>(data));
    case MPV_FORMAT_STRING:
        // For text, `data` points to the char pointer rather than to the characters, hence the
        // extra dereference.
        return QString::fromUtf8(*static_cast<const char *const *>(data));
    case MPV_FORMAT_NODE:
        return MpvNode::toVariant(*static_cast<const mpv_node *>(data));
    default:
        return {};
    }
}
