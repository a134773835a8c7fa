#pragma once

#include <QByteArray>

/// The "User-Agent" that every request to a provider server, every image host request and every
/// stream carries. Providers commonly refuse clients that do not look like a desktop browser.
inline constexpr char BrowserUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

inline QByteArray browserUserAgent()
{
    return QByteArray(BrowserUserAgent);
}
