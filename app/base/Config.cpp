#include "base/Config.h"

using namespace Qt::StringLiterals;

namespace {

QString fromEnv(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

// The backend answers under "/api"; accept an override given without it or with a trailing slash.
QString normalisedBackendUrl(QString url)
{
    while (url.endsWith(u'/'))
        url.chop(1);
    if (!url.endsWith(u"/api"_s))
        url += u"/api"_s;
    return url;
}

} // namespace

Config Config::fromEnvironment()
{
    Config config;
    // Placeholder until the maker's backend address is known; deployments set PELMOX_BACKEND_URL.
    config.backendUrl = normalisedBackendUrl(fromEnv("PELMOX_BACKEND_URL", u"https://backend.pelmox.invalid/api"_s));
    config.defaultAdultPin = fromEnv("PELMOX_DEFAULT_PIN", u"4862"_s);
    config.fastWebUrl = fromEnv("PELMOX_FAST_WEB_URL", u"https://fast.com"_s);
    config.fastApiUrl = fromEnv("PELMOX_FAST_API_URL", u"https://api.fast.com"_s);
    config.cloudflareSpeedUrl = fromEnv("PELMOX_CLOUDFLARE_SPEED_URL", u"https://speed.cloudflare.com"_s);
    config.fastFallbackToken = fromEnv("PELMOX_FAST_TOKEN", u"ZkR0cWxNbnBYc1RyVmJ3ZUthTHlPdWpo"_s);
    return config;
}

const Config &Config::instance()
{
    static const Config config = fromEnvironment();
    return config;
}
