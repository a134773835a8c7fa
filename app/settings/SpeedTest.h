#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

/// Outcome of a connection test.
struct SpeedResult
{
    double download = 0; ///< megabits per second, rounded to one decimal
    int latency = 0;     ///< median of five small requests, whole milliseconds
};

/// Fast targets measured (the number the API is asked for); a longer list is cut to these.
inline constexpr int maxFastTargets = 5;
/// The service's page, script and target list are small texts; a larger answer is not read.
inline constexpr qint64 maxSpeedTextBytes = 2 * 1024 * 1024;

/// Where the test runs and how long each phase lasts. The defaults are the real test's; tests of the
/// program shorten the phases.
struct SpeedTestSettings
{
    QString fastWebUrl;    ///< site root of the Fast speed test (its page names the script with the token)
    QString fastApiUrl;    ///< Fast API host
    QString cloudflareUrl; ///< Cloudflare speed-test host
    QString fallbackToken; ///< Fast API token used when the page gives none

    std::chrono::milliseconds connectTimeout{8000};
    std::chrono::milliseconds headerTimeout{6000}; ///< until the status line and headers
    std::chrono::milliseconds bodyTimeout{6000};   ///< for reading a text body (and a probe's byte)
    std::chrono::milliseconds warmUp{2000};        ///< left out of the rate (connection ramp-up)
    std::chrono::milliseconds duration{10000};
    std::chrono::milliseconds minimumWindow{2000};
    qint64 downloadBytes = 26214400; ///< per request: large, so throughput dominates request set-up
    int cloudflareStreams = 6;
    int streamsPerFastTarget = 2;

    /// The configured endpoints and token (Config) with the standard phases.
    static SpeedTestSettings fromConfig();
};

/// What one run did, for tests and benchmarks; never shown to the user.
struct SpeedTestTrace
{
    QString service;     ///< "fast" or "cloudflare": the service that gave the result
    QString token;       ///< the Fast API token that was sent (empty when the Fast path failed before)
    QString fastFailure; ///< why the Fast path was left (empty when it gave the result)
    int targets = 0;     ///< download targets of the service that gave the result
    int streams = 0;     ///< parallel downloads of that run
    qint64 bytes = 0;    ///< body bytes received by all downloads
    qint64 mark = 0;     ///< bytes received when the warm-up ended
    qint64 elapsedMs = 0;
    qint64 windowMs = 0;
};

/// Measures download speed and latency: the Fast service first (two downloads per target it lists, of
/// its first five targets),
/// then, silently, Cloudflare with six downloads when anything in the first attempt fails. Fails
/// (RequestError) only when both fail. Bodies are counted and dropped; every connection the test
/// opened is closed before it answers.
QCoro::Task<SpeedResult> runSpeedTest(SpeedTestSettings settings = SpeedTestSettings::fromConfig(),
                                      std::shared_ptr<SpeedTestTrace> trace = {});

/// The rate rule: the bytes after the warm-up over the time after it (but at least the minimum
/// window), in megabits per second with one decimal, halves away from zero. `transferred` below 0
/// counts as 0.
double downloadMbps(qint64 transferred, qint64 elapsedMs, qint64 warmUpMs = 2000, qint64 minimumWindowMs = 2000);
