#pragma once

#include <QString>

/// Values that belong to a deployment rather than to the user: where the service backend lives, the
/// adult PIN a new installation starts with, and the speed-test services. Built-in defaults, each
/// overridable from the environment (PELMOX_BACKEND_URL, PELMOX_DEFAULT_PIN, PELMOX_FAST_WEB_URL,
/// PELMOX_FAST_API_URL, PELMOX_CLOUDFLARE_SPEED_URL, PELMOX_FAST_TOKEN).
struct Config
{
    /// Service backend base URL, always ending in "/api"; empty when no usable backend is configured
    /// (then the login signs in straight against the user's own server and the backend's extras
    /// answer empty).
    QString backendUrl;
    QString defaultAdultPin;   ///< four digits
    QString fastWebUrl;        ///< site root of the Fast speed test
    QString fastApiUrl;        ///< Fast API host
    QString cloudflareSpeedUrl;///< Cloudflare speed-test host
    QString fastFallbackToken; ///< used when no token can be read from the Fast page

    bool hasBackend() const { return !backendUrl.isEmpty(); }

    /// The process-wide values, read from the environment on first use.
    static const Config &instance();
    /// Built-in defaults with the environment applied (exposed for tests).
    static Config fromEnvironment();
    /// `url` as a backend base URL ending in "/api", or empty when it cannot name a reachable
    /// backend (not http or https, no host, or a host under ".invalid", which never resolves).
    static QString usableBackendUrl(const QString &url);
};
