#pragma once

// The options every libmpv instance of the program starts with.
namespace MpvOptions {

struct Option
{
    const char *name;
    const char *value;
};

// The order matters where options depend on each other (vo before the rest, caches before sizes).
inline constexpr Option base[] = {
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
inline constexpr char liveReconnect[] = "reconnect=0,reconnect_streamed=0,reconnect_at_eof=0";

// A user's own mpv configuration, scripts or youtube-dl must not change what the program does, and a
// machine without sound still plays.
inline constexpr Option isolation[] = {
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

} // namespace MpvOptions
