#include "playback/MediaPlayer.h"

#include "base/Logging.h"
#include "playback/MpvLibrary.h"
#include "playback/MpvNode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QSet>

#include <algorithm>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

struct BaseOption
{
    const char *name;
    const char *value;
};

// The order matters where options depend on each other (vo before the rest, caches before sizes).
constexpr BaseOption baseOptions[] = {
    {"idle", "yes"},
    {"pause", "yes"},
    {"keep-open", "yes"},
    {"audio-display", "no"},
    {"network-timeout", "5"},
    {"scale", "bilinear"},
    {"dscale", "bilinear"},
    {"dither", "no"},
    {"cache", "yes"},
    {"cache-on-disk", "yes"},
    {"hr-seek", "yes"},
    {"hr-seek-framedrop", "no"},
    {"correct-downscaling", "no"},
    {"linear-downscaling", "no"},
    {"sigmoid-upscaling", "no"},
    {"hdr-compute-peak", "no"},
    {"subs-fallback", "yes"},
    {"subs-with-matching-audio", "yes"},
    {"osc", "no"},
    {"osd-level", "0"},
    {"demuxer-max-bytes", "33554432"},
    {"demuxer-max-back-bytes", "33554432"},
    // What a stream names inside itself (an HLS playlist's segments and keys) comes from the provider
    // or from anyone on the path of a plain-http stream: it may open network protocols only, never a
    // local file, device or pipe. libavformat's own check of segment extensions stays on.
    {"demuxer-lavf-o", "seg_max_retry=5,strict=experimental,protocol_whitelist=[http,https,tls,tcp,crypto,data]"},
    {"sub-ass", "no"},
    {"sub-visibility", "no"},
    {"secondary-sub-visibility", "no"},
};

// libavformat reconnects by itself (libmpv asks it to for every http address) without a word to us, at
// once each time a connection that gave data ends: a server that closes every connection a second
// after it starts is rejoined every second for ever. Endless live streams leave every reconnect to
// LiveReconnector, whose back-off and budget hold whatever the server does.
constexpr char liveReconnectOptions[] = "reconnect=0,reconnect_streamed=0,reconnect_at_eof=0";

// A user's own mpv configuration, scripts or youtube-dl must not change what the program does, and a
// machine without sound still plays.
constexpr BaseOption isolationOptions[] = {
    {"config", "no"},
    {"load-scripts", "no"},
    // The built-in Lua scripts start with every instance otherwise, each with a thread of its own.
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"ytdl", "no"},
    {"terminal", "no"},
    {"input-default-bindings", "no"},
    {"audio-fallback-to-null", "yes"},
};

struct Observed
{
    const char *name;
    mpv_format format;
};

constexpr Observed observedProperties[] = {
    {"pause", MPV_FORMAT_FLAG},
    {"time-pos", MPV_FORMAT_DOUBLE},
    {"duration", MPV_FORMAT_DOUBLE},
    {"playlist-playing-pos", MPV_FORMAT_INT64},
    {"volume", MPV_FORMAT_DOUBLE},
    {"speed", MPV_FORMAT_DOUBLE},
    {"core-idle", MPV_FORMAT_FLAG},
    {"paused-for-cache", MPV_FORMAT_FLAG},
    {"demuxer-cache-time", MPV_FORMAT_DOUBLE},
    {"cache-buffering-state", MPV_FORMAT_INT64},
    {"audio-params", MPV_FORMAT_NODE},
    {"audio-bitrate", MPV_FORMAT_DOUBLE},
    {"audio-device", MPV_FORMAT_STRING},
    {"audio-device-list", MPV_FORMAT_NODE},
    {"video-params", MPV_FORMAT_NODE},
    {"track-list", MPV_FORMAT_NODE},
    {"eof-reached", MPV_FORMAT_FLAG},
    {"idle-active", MPV_FORMAT_FLAG},
    {"sub-text", MPV_FORMAT_STRING},
    {"secondary-sub-text", MPV_FORMAT_STRING},
};

// Log modules whose error messages mean the media cannot be played.
bool isFailureModule(const QString &prefix)
{
    return prefix == u"file" || prefix == u"vd" || prefix == u"ad" || prefix == u"cplayer" || prefix == u"stream";
}

PlayerTrack trackFromMap(const QVariantMap &map)
{
    return PlayerTrack(map.value(u"id"_s).toString(), map.value(u"title"_s).toString(),
                       map.value(u"lang"_s).toString());
}


} // namespace

/// libavformat logs through the libmpv instance that initialised it first; once that instance is
/// destroyed, libmpv hands every later libavformat message straight to stderr, unfiltered, addresses
/// with user names and passwords included. One idle instance that lives as long as the process keeps
/// that from happening: it is created before any player and never destroyed.
///
/// Every libavformat message of every player therefore arrives here, and only here (the "[ffmpeg] tcp:
/// ..." failures of a stream that dies mid-play among them). The sink takes the error-level ones and
/// hands them to every player that has media loaded: a message cannot be told apart by player, and
/// the program plays one stream at a time (the preview is stopped while another page plays, and a
/// handed-over player is the same one). A player ignores them while an open of its own is still on the
/// way, as it does its own messages, so the tail of a failure does not end the retry it caused.
/// Nothing is printed here; the players' error handlers redact what they write.
class FfmpegLogSink
{
public:
    static void ensure()
    {
        if (!s_instance)
            s_instance = new FfmpegLogSink; // never deleted, see above
    }

private:
    FfmpegLogSink()
    {
        const auto &mpv = MpvLibrary::api();
        m_handle = mpv.create();
        if (!m_handle)
            return;
        for (const BaseOption &option : isolationOptions)
            mpv.set_option_string(m_handle, option.name, option.value);
        mpv.set_option_string(m_handle, "idle", "yes");
        mpv.set_option_string(m_handle, "vid", "no");
        mpv.set_option_string(m_handle, "aid", "no");
        mpv.set_option_string(m_handle, "vo", "null");
        mpv.set_option_string(m_handle, "ao", "null");
        if (mpv.initialize(m_handle) < 0) {
            mpv.terminate_destroy(m_handle);
            m_handle = nullptr;
            return;
        }
        mpv.request_log_messages(m_handle, "error");
        mpv.set_wakeup_callback(m_handle, &FfmpegLogSink::wakeup, this);
        // Once the application object is gone there is no event loop to drain into; messages stay
        // queued inside libmpv, which still keeps them off stderr.
        qAddPostRoutine([] {
            if (s_instance && s_instance->m_handle)
                MpvLibrary::api().set_wakeup_callback(s_instance->m_handle, nullptr, nullptr);
        });
    }

    static void wakeup(void *context)
    {
        // Runs on a libmpv thread: only queue one drain on the thread that made the sink.
        auto *sink = static_cast<FfmpegLogSink *>(context);
        if (sink->m_drainScheduled.exchange(true))
            return;
        QMetaObject::invokeMethod(&sink->m_context, [sink] { sink->drain(); }, Qt::QueuedConnection);
    }

    void drain()
    {
        m_drainScheduled = false;
        const auto &mpv = MpvLibrary::api();
        while (m_handle) {
            mpv_event *event = mpv.wait_event(m_handle, 0);
            if (!event || event->event_id == MPV_EVENT_NONE)
                break;
            if (event->event_id != MPV_EVENT_LOG_MESSAGE)
                continue;
            const auto *message = static_cast<const mpv_event_log_message *>(event->data);
            QString text = QString::fromUtf8(message->text);
            while (text.endsWith(u'\n'))
                text.chop(1);
            MediaPlayer::deliverSharedLogMessage(QString::fromUtf8(message->prefix),
                                                 QString::fromUtf8(message->level), text);
        }
    }

    mpv_handle *m_handle = nullptr;
    QObject m_context; ///< lives on the thread that made the sink; drains run there
    std::atomic_bool m_drainScheduled = false;

    static inline FfmpegLogSink *s_instance = nullptr;
};

MediaPlayer *MediaPlayer::createPlayer(LogLevel level, QObject *parent)
{
    if (!MpvLibrary::load())
        return nullptr;
    const auto &mpv = MpvLibrary::api();
    FfmpegLogSink::ensure();
    mpv_handle *handle = mpv.create();
    if (!handle) {
        qCWarning(lcPlayer).noquote() << u"libmpv refused to start (is LC_NUMERIC \"C\"?)"_s;
        return nullptr;
    }
    std::shared_ptr<mpv_handle> core(handle, [](mpv_handle *h) { MpvLibrary::api().terminate_destroy(h); });

    for (const BaseOption &option : isolationOptions)
        mpv.set_option_string(handle, option.name, option.value);
    // No video output until a surface asks for frames.
    mpv.set_option_string(handle, "vid", "no");
    mpv.set_option_string(handle, "vo", "null");
    for (const BaseOption &option : baseOptions) {
        // An option this libmpv does not know (subs-fallback came with 0.37) changes nothing here.
        const int error = mpv.set_option_string(handle, option.name, option.value);
        static QSet<QByteArray> reported;
        if (error < 0 && !reported.contains(option.name)) {
            reported.insert(option.name);
            qCDebug(lcPlayer).noquote() << u"option %1 not applied: %2"_s.arg(QString::fromLatin1(option.name),
                                                                             QString::fromUtf8(mpv.error_string(error)));
        }
    }
    if (mpv.initialize(handle) < 0) {
        qCWarning(lcPlayer).noquote() << u"libmpv failed to initialise"_s;
        return nullptr;
    }
    mpv.request_log_messages(handle, level == LogLevel::Verbose ? "v" : "error");
    for (const Observed &property : observedProperties)
        mpv.observe_property(handle, 0, property.name, property.format);

    auto *player = new MediaPlayer(std::move(core), parent);
    // Counted for whoever checks how many players a screen keeps (the live preview keeps one).
    static int made = 0;
    player->m_serial = ++made;
    qCInfo(lcPlayer).noquote() << u"libmpv player %1 created"_s.arg(player->m_serial);
    mpv.set_wakeup_callback(handle, &MediaPlayer::wakeup, player);
    // Events may already be waiting (the initial property values).
    player->scheduleDrain();
    return player;
}

namespace {

/// Every player that exists, for the log messages libmpv reports through the sink.
QList<MediaPlayer *> &allPlayers()
{
    static QList<MediaPlayer *> players;
    return players;
}

} // namespace

void MediaPlayer::startLogSink()
{
    if (MpvLibrary::load())
        FfmpegLogSink::ensure();
}

void MediaPlayer::deliverSharedLogMessage(const QString &prefix, const QString &level, const QString &text)
{
    // A handler may dispose or delete players: go over a copy and re-check each one.
    const QList<QPointer<MediaPlayer>> players(allPlayers().cbegin(), allPlayers().cend());
    for (const QPointer<MediaPlayer> &player : players) {
        if (player && player->m_core && player->m_hasMedia)
            player->handleLogMessage(prefix, level, text);
    }
}

MediaPlayer::MediaPlayer(std::shared_ptr<mpv_handle> core, QObject *parent)
    : AbstractMediaPlayer(parent), m_core(std::move(core))
{
    allPlayers().append(this);
}

MediaPlayer::~MediaPlayer()
{
    allPlayers().removeOne(this);
    dispose();
    // A page that closes without this line keeps its player (and its decoding) alive.
    qCInfo(lcPlayer).noquote() << u"libmpv player %1 closed"_s.arg(m_serial);
}

void MediaPlayer::dispose()
{
    if (!m_core)
        return;
    const auto &mpv = MpvLibrary::api();
    // After this returns libmpv never calls back into this object.
    mpv.set_wakeup_callback(m_core.get(), nullptr, nullptr);
    // Silence at once even when a surface still holds the core for a moment.
    const char *stopArgs[] = {"stop", nullptr};
    mpv.command_async(m_core.get(), 0, stopArgs);
    m_queue.clear();
    m_inFlight.reset();
    m_core.reset();
    Q_EMIT disposedChanged();
}

// --- Operation queue -------------------------------------------------------------------------------

void MediaPlayer::enqueue(Operation op, bool atFront)
{
    if (atFront)
        m_queue.push_front(std::move(op));
    else
        m_queue.push_back(std::move(op));
    pump();
}

void MediaPlayer::setProperty(const QByteArray &name, const QVariant &value, std::function<void(int)> done)
{
    Operation op;
    op.kind = Operation::Property;
    op.name = name;
    op.value = value;
    op.done = std::move(done);
    enqueue(std::move(op));
}

void MediaPlayer::command(const QVariantList &args, std::function<void(int)> done)
{
    Operation op;
    op.kind = Operation::Command;
    op.value = args;
    op.done = std::move(done);
    enqueue(std::move(op));
}

void MediaPlayer::pump()
{
    if (!m_core || m_inFlight || m_queue.empty())
        return;
    if (m_queue.front().waitsForSurface && m_surfacePending)
        return;
    m_inFlight = std::move(m_queue.front());
    m_queue.pop_front();
    m_inFlightId = m_nextRequestId++;
    const auto &mpv = MpvLibrary::api();
    MpvNode::Builder builder;
    mpv_node node = builder.build(m_inFlight->value);
    int error = 0;
    if (m_inFlight->kind == Operation::Property)
        error = mpv.set_property_async(m_core.get(), m_inFlightId, m_inFlight->name.constData(), MPV_FORMAT_NODE, &node);
    else
        error = mpv.command_node_async(m_core.get(), m_inFlightId, &node);
    if (error < 0) {
        // Refused before it was queued (bad name, out of memory): finish it here.
        auto done = std::move(m_inFlight->done);
        m_inFlight.reset();
        if (done)
            done(error);
        pump();
    }
}

// --- Events ----------------------------------------------------------------------------------------

void MediaPlayer::wakeup(void *context)
{
    // Runs on a libmpv thread: only queue one drain on the UI thread.
    static_cast<MediaPlayer *>(context)->scheduleDrain();
}

void MediaPlayer::scheduleDrain()
{
    if (m_drainScheduled.exchange(true))
        return;
    QMetaObject::invokeMethod(this, &MediaPlayer::drainEvents, Qt::QueuedConnection);
}

void MediaPlayer::drainEvents()
{
    m_drainScheduled = false;
    const auto &mpv = MpvLibrary::api();
    // A handler may dispose the player (a screen closing on an error): check the core on every turn.
    while (m_core) {
        mpv_event *event = mpv.wait_event(m_core.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    if (m_endCheckPending) {
        m_endCheckPending = false;
        checkEarlyEnd();
    }
}

void MediaPlayer::checkEarlyEnd()
{
    // With keep-open a stream whose connection dies just ends: libmpv shows its last frame, pauses,
    // and reports no error (libavformat may have tried to reconnect, quietly). An endless live stream
    // never ends and a file ends at its duration, so an end anywhere else is a failure. (A live stream
    // cannot be seeked; the duration libmpv gives it is only what has arrived so far.)
    constexpr double endMargin = 5.0; // seconds; the last frame's time sits a little below the duration
    if (!m_core || !m_state.eofReached || !m_hasMedia || m_pendingStarts > 0)
        return;
    const double duration = m_state.duration;
    const bool seekable = propertyText("seekable") == u"yes";
    if (seekable && duration > 0 && m_state.position >= duration - endMargin)
        return;
    Q_EMIT errorOccurred(u"stream ended early at %1 s of %2 s"_s.arg(m_state.position, 0, 'f', 1)
                             .arg(duration, 0, 'f', 1));
}

void MediaPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY:
        if (m_inFlight && event.reply_userdata == m_inFlightId) {
            if (event.error < 0 && m_inFlight->kind == Operation::Property) {
                qCDebug(lcPlayer).noquote() << u"property %1 not set: %2"_s.arg(
                    QString::fromLatin1(m_inFlight->name), QString::fromUtf8(MpvLibrary::api().error_string(event.error)));
            }
            auto done = std::move(m_inFlight->done);
            m_inFlight.reset();
            if (done)
                done(event.error);
            pump();
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *change = static_cast<const mpv_event_property *>(event.data);
        handlePropertyChange(change->name, change->format, change->data);
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        QString text = QString::fromUtf8(message->text);
        while (text.endsWith(u'\n'))
            text.chop(1);
        handleLogMessage(QString::fromUtf8(message->prefix), QString::fromUtf8(message->level), text);
        break;
    }
    case MPV_EVENT_START_FILE:
        if (m_pendingStarts > 0)
            --m_pendingStarts;
        m_hasMedia = true;
        m_loadingFile = true;
        updateBuffering();
        Q_EMIT fileStarted();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        m_loadingFile = false;
        updateBuffering();
        Q_EMIT playbackRestarted();
        break;
    case MPV_EVENT_END_FILE:
    case MPV_EVENT_IDLE:
        // The end of a file being replaced is followed by the start of the next one.
        if (m_pendingStarts == 0)
            m_hasMedia = false;
        m_loadingFile = false;
        updateBuffering();
        break;
    default:
        break;
    }
}

void MediaPlayer::handleLogMessage(const QString &prefix, const QString &level, const QString &text)
{
    Q_EMIT logMessage(prefix, level, text);
    if (level != u"error")
        return;
    // A playlist naming something that network input may not open (a local file, a device): libavformat
    // skips the segment and goes on fetching the playlist for ever, so the stream would wait without end.
    const bool refused = prefix.startsWith(u"ffmpeg") && text.contains(u"not on whitelist");
    if (!isFailureModule(prefix) && !(prefix == u"ffmpeg" && text.startsWith(u"tcp:")) && !refused)
        return;
    // Messages that arrive before the newest open reached libmpv describe what it replaces: a retry
    // must not be answered by the tail of the failure that caused it.
    if (m_pendingStarts > 0)
        return;
    if (refused) {
        // Once per open: the playlist repeats the refusal for every segment.
        if (m_refusalReported)
            return;
        m_refusalReported = true;
        command({u"stop"_s});
    }
    Q_EMIT errorOccurred(text);
}

void MediaPlayer::handlePropertyChange(const char *name, int format, void *data)
{
    const bool none = format == MPV_FORMAT_NONE || !data;
    auto flag = [&] { return !none && format == MPV_FORMAT_FLAG && *static_cast<int *>(data) != 0; };
    auto number = [&](double fallback) {
        if (none)
            return fallback;
        if (format == MPV_FORMAT_DOUBLE)
            return *static_cast<double *>(data);
        if (format == MPV_FORMAT_INT64)
            return double(*static_cast<int64_t *>(data));
        return fallback;
    };
    auto text = [&] {
        if (none || format != MPV_FORMAT_STRING)
            return QString();
        return QString::fromUtf8(*static_cast<char **>(data));
    };

    if (std::strcmp(name, "pause") == 0) {
        const bool playing = !flag();
        if (none || playing == m_state.playing)
            return;
        m_state.playing = playing;
        Q_EMIT playingChanged();
    } else if (std::strcmp(name, "time-pos") == 0) {
        // Files whose first packets carry negative timestamps report a
        // position slightly below zero right after a seek to the start.
        setPosition(std::max(0.0, number(0)));
    } else if (std::strcmp(name, "duration") == 0) {
        const double duration = number(0);
        if (duration == m_state.duration)
            return;
        m_state.duration = duration;
        Q_EMIT durationChanged();
    } else if (std::strcmp(name, "paused-for-cache") == 0) {
        m_pausedForCache = flag();
        updateBuffering();
    } else if (std::strcmp(name, "eof-reached") == 0) {
        const bool eof = flag();
        if (eof == m_state.eofReached)
            return;
        m_state.eofReached = eof;
        if (eof)
            m_endCheckPending = true;
        Q_EMIT eofReachedChanged();
    } else if (std::strcmp(name, "volume") == 0) {
        m_state.volume = number(m_state.volume);
    } else if (std::strcmp(name, "speed") == 0) {
        m_state.rate = number(m_state.rate);
    } else if (std::strcmp(name, "sub-text") == 0) {
        const QString value = text();
        if (value == m_subText)
            return;
        m_subText = value;
        Q_EMIT subTextChanged();
    } else if (std::strcmp(name, "secondary-sub-text") == 0) {
        const QString value = text();
        if (value == m_secondarySubText)
            return;
        m_secondarySubText = value;
        Q_EMIT secondarySubTextChanged();
    } else if (std::strcmp(name, "track-list") == 0) {
        if (none || format != MPV_FORMAT_NODE)
            return;
        const QVariantList list = MpvNode::toVariant(*static_cast<mpv_node *>(data)).toList();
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
                tracks.subtitle.append(track);
                if (selected && subtitle.isNull())
                    subtitle = track;
            }
        }
        // With a known list, "nothing selected" is itself a choice: no subtitles, no audio.
        const bool known = !list.isEmpty();
        if (known && audio.isNull())
            audio = PlayerTrack::noTrack();
        if (known && subtitle.isNull())
            subtitle = PlayerTrack::noTrack();
        if (!(tracks == m_state.tracks)) {
            m_state.tracks = tracks;
            Q_EMIT tracksChanged();
        }
        if (!(audio == m_state.audioTrack) || !(subtitle == m_state.subtitleTrack)) {
            m_state.audioTrack = audio;
            m_state.subtitleTrack = subtitle;
            Q_EMIT currentTracksChanged();
        }
    }
}

void MediaPlayer::setPosition(double seconds)
{
    // Positions of the file being replaced say nothing about the one being opened.
    if (m_pendingStarts > 0)
        return;
    if (seconds != m_state.position) {
        m_state.position = seconds;
        Q_EMIT positionChanged();
    }
    if (m_armedCacheWaits > 0 && seconds > 5.0) {
        const int fired = m_armedCacheWaits;
        m_armedCacheWaits = 0;
        // Past the first seconds a stream may pause to refill its cache again, as libmpv normally does.
        for (int i = 0; i < fired; ++i)
            setProperty("cache-pause", u"yes"_s);
    }
}

void MediaPlayer::updateBuffering()
{
    const bool buffering = m_loadingFile || m_pausedForCache;
    if (buffering == m_state.buffering)
        return;
    m_state.buffering = buffering;
    Q_EMIT bufferingChanged();
}

// --- Operations ------------------------------------------------------------------------------------

bool MediaPlayer::applyStreamOptions()
{
    if (!m_core)
        return false;
    setProperty("demuxer-lavf-analyzeduration", u"1"_s);
    setProperty("demuxer-lavf-probesize", u"500000"_s);
    setProperty("cache-pause-initial", u"no"_s);
    QPointer<MediaPlayer> self(this);
    setProperty("cache-pause", u"no"_s, [self](int) {
        if (self)
            ++self->m_armedCacheWaits;
    });
    return true;
}

bool MediaPlayer::disableHardwareDecoding()
{
    if (!m_core)
        return false;
    setProperty("hwdec", u"no"_s);
    return true;
}

bool MediaPlayer::open(const MediaRequest &request)
{
    if (!m_core)
        return false;
    QStringList headers;
    for (const auto &[name, value] : request.headers)
        headers.append(QString::fromUtf8(name + ": " + value));
    // Headers and start position belong to the file being loaded; set them as a list node so a comma
    // inside a header (the browser user agent has one) is not taken as a separator.
    setProperty("http-header-fields", headers);
    if (request.startSeconds && *request.startSeconds > 0)
        setProperty("start", QString::number(*request.startSeconds, 'f', 3));
    else
        setProperty("start", u"none"_s);
    // A live stream that the server closes or resets ends here, and LiveReconnector reopens it. Files
    // keep libmpv's defaults (a reconnect inside a file that ends early). Not for HLS: its playlist
    // has an end, and the HLS demuxer fetches it again by itself at the pace of its segments.
    const bool endless = request.live && !QUrl(request.url).path().endsWith(u".m3u8");
    setProperty("stream-lavf-o", endless ? QString::fromLatin1(liveReconnectOptions) : QString());
    ++m_pendingStarts;
    m_refusalReported = false;
    QPointer<MediaPlayer> self(this);
    command({u"loadfile"_s, request.url, u"replace"_s}, [self](int error) {
        // A load that libmpv refused never starts: stop waiting for it.
        if (self && error < 0 && self->m_pendingStarts > 0)
            --self->m_pendingStarts;
    });
    setProperty("pause", false);
    if (!m_state.buffering) {
        m_state.buffering = true;
        Q_EMIT bufferingChanged();
    }
    m_loadingFile = true;
    return true;
}

bool MediaPlayer::playOrPause()
{
    if (!m_core)
        return false;
    if (m_state.eofReached) {
        command({u"seek"_s, 0, u"absolute"_s});
        setProperty("pause", false);
    } else {
        // Relative to libmpv's own state, so two toggles in a row cancel out even before libmpv has
        // reported the first (a double click on the picture takes back its first click).
        command({u"cycle"_s, u"pause"_s});
    }
    return true;
}

bool MediaPlayer::seek(qint64 positionMs)
{
    if (!m_core)
        return false;
    command({u"seek"_s, double(positionMs) / 1000.0, u"absolute"_s});
    return true;
}

bool MediaPlayer::setVolume(double volume)
{
    if (!m_core)
        return false;
    setProperty("volume", std::clamp(volume, 0.0, 100.0));
    return true;
}

bool MediaPlayer::setRate(double rate)
{
    if (!m_core)
        return false;
    setProperty("speed", rate);
    return true;
}

bool MediaPlayer::setAudioTrack(const PlayerTrack &track)
{
    if (!m_core || track.isNull())
        return false;
    setProperty("aid", track.id);
    return true;
}

bool MediaPlayer::setSubtitleTrack(const PlayerTrack &track)
{
    if (!m_core || track.isNull())
        return false;
    setProperty("sid", track.id);
    return true;
}

bool MediaPlayer::stop()
{
    if (!m_core)
        return false;
    command({u"stop"_s});
    return true;
}

// --- Surface ---------------------------------------------------------------------------------------

void MediaPlayer::attachVideoSurface()
{
    if (!m_core)
        return;
    // The surface's own settings go ahead of anything still waiting, and everything else waits for
    // the render context: libmpv cannot set up video output before it exists.
    const std::pair<const char *, const char *> surfaceSettings[] = {
        {"hwdec", "auto"}, {"vid", "auto"}, {"vo", "libmpv"}};
    for (const auto &[name, value] : surfaceSettings) {
        Operation op;
        op.name = name;
        op.value = QString::fromLatin1(value);
        op.waitsForSurface = false;
        m_queue.push_front(std::move(op));
    }
    m_surfacePending = true;
    pump();
}

void MediaPlayer::surfaceReady()
{
    if (!m_surfacePending)
        return;
    m_surfacePending = false;
    pump();
}

void MediaPlayer::setVideoFit(Fit fit, double forcedAspect)
{
    if (!m_core)
        return;
    setProperty("keepaspect", fit != Fit::Fill);
    setProperty("panscan", fit == Fit::Cover ? 1.0 : 0.0);
    setProperty("video-aspect-override", forcedAspect > 0 ? QString::number(forcedAspect, 'g', 17) : u"no"_s);
}

QString MediaPlayer::propertyText(const char *name) const
{
    if (!m_core)
        return {};
    const auto &mpv = MpvLibrary::api();
    char *value = mpv.get_property_string(m_core.get(), name);
    if (!value)
        return {};
    const QString text = QString::fromUtf8(value);
    mpv.free(value);
    return text;
}

bool MediaPlayer::setPropertyText(const QByteArray &name, const QString &value)
{
    if (!m_core)
        return false;
    setProperty(name, value);
    return true;
}
