#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// How a picture is fitted into its surface, the same for the player, its surface and the screens
/// that choose it (QML: VideoFit.Cover).
namespace VideoFit {
Q_NAMESPACE
QML_ELEMENT

enum Mode {
    Contain, ///< whole, with bars where the ratios differ
    Cover,   ///< fills the surface, cut where the ratios differ
    Fill,    ///< stretched to the surface
};
Q_ENUM_NS(Mode)

} // namespace VideoFit
