#pragma once

#include <QObject>

#include <atomic>

struct mpv_handle;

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
    /// Makes the process's one sink unless it exists. libmpv must be loaded.
    static void ensure();

private:
    FfmpegLogSink();
    static void wakeup(void *context);
    void drain();

    mpv_handle *m_handle = nullptr;
    QObject m_context; ///< lives on the thread that made the sink; drains run there
    std::atomic_bool m_drainScheduled = false;

    static inline FfmpegLogSink *s_instance = nullptr;
};
