/*
 * Works out a start position from plain display data and applies it to a window. prepare gives the
 * window its normal geometry while still hidden, and show then maximises it, so prepare has to run
 * first.
 */
#include "core/WindowShaper.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace WindowShaper {

QPoint centredPosition(const QList<Display> &displays, int primary, QPoint pointer, QSize windowSize)
{
    if (displays.isEmpty())
        return {};
    const Display *target = nullptr;
    for (const Display &display : displays) {
        if (QRect(display.visibleArea.topLeft(), display.size).contains(pointer)) {
            target = &display;
            break;
        }
    }
    // With the pointer on no display, primary is clamped into the list: of two displays, 5 picks
    // index 1 and -1 picks index 0.
    if (!target)
        target = &displays.at(qBound(0, primary, int(displays.size()) - 1));
    const QSize area = target->visibleArea.size().isEmpty() ? target->size : target->visibleArea.size();
    const QPoint origin = target->visibleArea.topLeft();
    // A 1920 × 1040 area at (0, 40) and a 1366 × 800 window give (277, 160). A window larger than
    // the area gets a negative offset, so it overhangs both sides.
    return {origin.x() + (area.width() - windowSize.width()) / 2, origin.y() + (area.height() - windowSize.height()) / 2};
}

void prepare(QWindow *window)
{
    Qt::WindowStates states = window->windowStates();
    states &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
    window->setWindowStates(states);
    window->resize(initialSize);

    QList<Display> displays;
    int primary = 0;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        displays.append({screens.at(i)->availableGeometry(), screens.at(i)->size()});
        if (screens.at(i) == QGuiApplication::primaryScreen())
            primary = i;
    }
    // Must follow the resize, because the centring uses the window's current size.
    window->setPosition(centredPosition(displays, primary, QCursor::pos(), window->size()));

    window->setMinimumSize(minimumSize);
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(window))
        quickWindow->setColor(QColor(0x0B, 0x15, 0x22));
    window->setTitle(u"Pelmox"_s);
}

void show(QWindow *window)
{
    window->showMaximized();
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(Qt::WindowMaximized);
    window->requestActivate();
}

} // namespace WindowShaper
