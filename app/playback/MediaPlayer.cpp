#include "playback/MediaPlayer.h"

#include "base/Logging.h"
#include "playback/FfmpegLogSink.h"
#include "playback/MpvLibrary.h"
#include "playback/MpvNode.h"
#include "playback/MpvOptions.h"
#include "playback/MpvPlayerEvents.h"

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

// Log modules whose error messages mean the media cannot be played.
bool isFailureModule(const QString &prefix)
{
    return prefix == u"file" || prefix == u"vd" || prefix == u"ad" || prefix == u"cplayer" || prefix == u"stream";
}

} // namespace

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

    for (const MpvOptions::Option &option : MpvOptions::isolation)
        mpv.set_option_string(handle, option.name, option.value);
    // No video output until a surface asks for frames.
    mpv.set_option_string(handle, "vid", "no");
    mpv.set_option_string(handle, "vo", "null");
    for (const MpvOptions::Option &option : MpvOptions::base) {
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
    for (const MpvObservedProperty &observed : mpvObservedProperties)
        mpv.observe_property(handle, quint64(observed.property), observed.name, observed.format);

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
        if (player && player->m_core && player->m_mpv.hasMedia)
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
    if (!m_core || !m_mpv.player.eofReached || !m_mpv.hasMedia || m_mpv.pendingStarts > 0)
        return;
    const double duration = m_mpv.player.duration;
    const bool seekable = propertyText("seekable") == u"yes";
    if (seekable && duration > 0 && m_mpv.player.position >= duration - endMargin)
        return;
    Q_EMIT errorOccurred(u"stream ended early at %1 s of %2 s"_s.arg(m_mpv.player.position, 0, 'f', 1)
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
        apply(MpvReport::change(MpvProperty(event.reply_userdata), mpvPropertyValue(change->format, change->data)));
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
        apply(MpvReport::event(MpvReport::FileStarted));
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        apply(MpvReport::event(MpvReport::PlaybackRestarted));
        break;
    case MPV_EVENT_END_FILE:
    case MPV_EVENT_IDLE:
        apply(MpvReport::event(MpvReport::FileEnded));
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
    if (m_mpv.pendingStarts > 0)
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

void MediaPlayer::apply(const MpvReport &report)
{
    MpvStateChange change = applyMpvReport(m_mpv, report);
    m_mpv = std::move(change.state);
    const MpvChanges changes = change.changes;
    if (changes & MpvChange::Playing)
        Q_EMIT playingChanged();
    if (changes & MpvChange::Position)
        Q_EMIT positionChanged();
    if (changes & MpvChange::Duration)
        Q_EMIT durationChanged();
    if (changes & MpvChange::Buffering)
        Q_EMIT bufferingChanged();
    if (changes & MpvChange::EofReached)
        Q_EMIT eofReachedChanged();
    if (changes & MpvChange::SubText)
        Q_EMIT subTextChanged();
    if (changes & MpvChange::SecondarySubText)
        Q_EMIT secondarySubTextChanged();
    if (changes & MpvChange::Tracks)
        Q_EMIT tracksChanged();
    if (changes & MpvChange::CurrentTracks)
        Q_EMIT currentTracksChanged();
    if (changes & MpvChange::FileStarted)
        Q_EMIT fileStarted();
    if (changes & MpvChange::PlaybackRestarted)
        Q_EMIT playbackRestarted();
    if (changes & MpvChange::EndCheck)
        m_endCheckPending = true;
    if ((changes & MpvChange::PositionReported) && m_armedCacheWaits > 0 && m_mpv.player.position > 5.0) {
        const int fired = m_armedCacheWaits;
        m_armedCacheWaits = 0;
        // Past the first seconds a stream may pause to refill its cache again, as libmpv normally does.
        for (int i = 0; i < fired; ++i)
            setProperty("cache-pause", u"yes"_s);
    }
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
    setProperty("stream-lavf-o", endless ? QString::fromLatin1(MpvOptions::liveReconnect) : QString());
    ++m_mpv.pendingStarts;
    m_refusalReported = false;
    QPointer<MediaPlayer> self(this);
    command({u"loadfile"_s, request.url, u"replace"_s}, [self](int error) {
        // A load that libmpv refused never starts: stop waiting for it.
        if (self && error < 0 && self->m_mpv.pendingStarts > 0)
            --self->m_mpv.pendingStarts;
    });
    setProperty("pause", false);
    if (!m_mpv.player.buffering) {
        m_mpv.player.buffering = true;
        Q_EMIT bufferingChanged();
    }
    m_mpv.loadingFile = true;
    return true;
}

bool MediaPlayer::playOrPause()
{
    if (!m_core)
        return false;
    if (m_mpv.player.eofReached) {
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

void MediaPlayer::setVideoFit(VideoFit::Mode fit, double forcedAspect)
{
    if (!m_core)
        return;
    setProperty("keepaspect", fit != VideoFit::Fill);
    setProperty("panscan", fit == VideoFit::Cover ? 1.0 : 0.0);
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
