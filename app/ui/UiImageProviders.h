#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QQmlEngine;

/// Image sources of the component kit:
///  - "image://pelmox-icon/<key>/<aarrggbb>": the icon "icones/ic-<key>.svg" tinted in one colour, drawn
///    at the Image's sourceSize (from the vector-picture cache shared with the asset pre-loading);
///  - "image://pelmox-asset/<relative path>": a raster asset, from the memory image cache when the
///    pre-loading (or an earlier use) decoded it already.
/// Adds them to `engine` unless it has them already.
void registerUiImageProviders(QQmlEngine *engine);

/// The memory-cache key under which a raster asset is kept.
QString assetImageCacheKey(const QString &relativePath);

/// Decodes a raster asset (or takes it from the memory image cache) and keeps it there. Null when the
/// file is missing or not an image.
QImage loadAssetImage(const QString &relativePath);
/// Starts decoding these raster assets on worker threads, for a screen about to be built: a
/// loadAssetImage of one of them meanwhile waits for that decode instead of doing it again.
void startDecodingAssets(const QStringList &relativePaths);
