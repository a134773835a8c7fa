#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWindow;

/// Brings the main window into its first shape at start-up: the one place that sets its size,
/// position, minimum size, background and title (the host only creates it, hidden).
namespace WindowShaper {

inline constexpr QSize initialSize{1366, 800};
inline constexpr QSize minimumSize{1024, 640};

/// What the placement needs to know of a display.
struct Display
{
    QRect visibleArea; ///< may be empty when the display reports none
    QSize size;        ///< full size
};

/// Top-left corner that centres a window of `windowSize` on the first display whose rectangle
/// (visible-area origin, full size) holds `pointer`, else on `primary`.
QPoint centredPosition(const QList<Display> &displays, int primary, QPoint pointer, QSize windowSize);

/// Leaves full screen, unmaximises, restores, sizes to 1366 × 800, centres on the display under the
/// pointer, sets the minimum size, background and title. The window stays hidden.
void prepare(QWindow *window);

/// Maximises, shows and focuses the window.
void show(QWindow *window);

} // namespace WindowShaper
