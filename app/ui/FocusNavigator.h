#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// Moves the keyboard focus between the things a screen can act on (tiles, lists, fields), so every
/// screen works without a pointer.
///
/// Arrow rule: from the focused item's rectangle, the candidates are the items of the window's tab
/// chain lying wholly on that side (a 2 px slack for touching edges); the nearest wins, the distance
/// along the arrow counting once and the sideways gap (zero while the two overlap sideways) twice, and
/// between equals the one whose centre is closest sideways. Candidates are the visible, enabled
/// items that take Tab, inside the innermost ancestor that declares `focusTrap: true` (an open dialog
/// or panel keeps the keyboard to itself); one scrolled out of a list or page counts only from inside
/// that list or page (the next card of a rail, the next row of a grid).
///
/// Focus given here carries the Tab reason, so a tile draws its ring; the item is then scrolled into
/// view in every list or page around it, with half its size to spare so the next row or card is built.
class FocusNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Direction { Left, Right, Up, Down };
    Q_ENUM(Direction)

    /// The pure arrow rule: the index of the candidate to go to, or -1.
    static int pick(const QRectF &from, const QList<QRectF> &candidates, Direction direction);
    /// Qt::Key_Left … Qt::Key_Down to a direction; false for any other key.
    static bool directionOfKey(int key, Direction *direction);

    /// Moves the focus from `from` one step in `direction`. When `from` is not itself a stop (a page
    /// or a screen holding the focus), the first stop in reading order takes it. False when nothing
    /// lies that way. `origin`, when given, is the rectangle to measure from (a list's current row).
    static bool moveFocus(QQuickItem *from, Direction direction, QQuickItem *origin = nullptr);
    /// Tab and Shift+Tab, kept inside the focus trap.
    static bool stepFocus(QQuickItem *from, bool forward);
    /// Scrolls every flickable around `item` so it shows whole, with some room around it.
    static void ensureVisible(QQuickItem *item);

    /// For QML: an arrow key (Qt.Key_Left …) pressed on `from`, measured from `origin` when given;
    /// true when the focus moved.
    Q_INVOKABLE bool move(QQuickItem *from, int key, QQuickItem *origin = nullptr);
    /// For QML: gives the focus, drawn as the keyboard's, to `item` and scrolls it into view.
    Q_INVOKABLE void focus(QQuickItem *item);
    /// For QML: the first stop inside `within` (in reading order) takes the focus; false if none.
    Q_INVOKABLE bool focusFirst(QQuickItem *within);

private:
    static QList<QQuickItem *> stops(QQuickItem *from);
    static QQuickItem *trapOf(QQuickItem *item);
};
