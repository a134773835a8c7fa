#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

/// Decodes the icons, the streaming-provider logos, the logo and the generic cover ahead of their first
/// use, so that grids and menus draw without flicker: icons go into the vector-picture cache that the
/// icon component reads, raster files into the memory image cache. Stops when `context` was given and
/// is gone by the time the work would start. Never fails: a file that cannot be decoded is skipped and
/// loaded again when first drawn. The caller bounds the wait.
QCoro::Task<void> preloadAssets(QPointer<QObject> context = {});

/// The asset files below the assets folder, as paths relative to it ("icones/ic-x.svg", "logo.png").
QStringList listAssetFiles();
