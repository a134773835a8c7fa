/*
 * Builds the deployment settings from built-in defaults and environment variables. The backend
 * address is also normalised and checked, while the other values are taken as given.
 */
#include "base/Config.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A variable that is unset, empty or just spaces gives the fallback, so a setting cannot be
// blanked through the environment.
QString fromEnv(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

// A deployment's own backend, set at build time (-DPELMOX_DEFAULT_BACKEND_URL=...); none by default.
#ifdef PELMOX_DEFAULT_BACKEND_URL
const QString builtInBackendUrl = QStringLiteral(PELMOX_DEFAULT_BACKEND_URL);
#else
const QString builtInBackendUrl;
#endif

} // namespace

QString Config::usableBackendUrl(const QString &given)
{
    QString url = given.trimmed();
    // The backend answers under "/api"; accept a URL given without it or with a trailing slash.
    while (url.endsWith(u'/'))
        url.chop(1);
    // Parsed after the slashes are gone, so the suffix test below sees the bare ending: "/api//"
    // stays a single "/api", and "/v1/" becomes "/v1/api".
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // The lower-case copies serve the comparisons; the returned address keeps the letter case it
    // was given in.
    const QString host = parsed.host().toLower();
    if (!parsed.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || host.isEmpty()
        || host == u"invalid"_s || host.endsWith(u".invalid"_s))
        return QString();
    if (!url.endsWith(u"/api"_s))
        url += u"/api"_s;
    return url;
}

Config Config::fromEnvironment()
{
    Config config;
    config.backendUrl = usableBackendUrl(fromEnv("PELMOX_BACKEND_URL", builtInBackendUrl));
    config.defaultAdultPin = fromEnv("PELMOX_DEFAULT_PIN", u"4862"_s);
    config.fastWebUrl = fromEnv("PELMOX_FAST_WEB_URL", u"https://fast.com"_s);
    config.fastApiUrl = fromEnv("PELMOX_FAST_API_URL", u"https://api.fast.com"_s);
    config.cloudflareSpeedUrl = fromEnv("PELMOX_CLOUDFLARE_SPEED_URL", u"https://speed.cloudflare.com"_s);
    config.fastFallbackToken = fromEnv("PELMOX_FAST_TOKEN", u"ZkR0cWxNbnBYc1RyVmJ3ZUthTHlPdWpo"_s);
    return config;
}

const Config &Config::instance()
{
    // Initialised once, on the first call, and thread-safe by the language; later changes to the
    // environment have no effect.
    static const Config config = fromEnvironment();
    return config;
}
