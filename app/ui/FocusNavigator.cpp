/*
 * Moves keyboard focus between Qt Quick items, to the nearest one in an arrow direction or along
 * the tab focus chain. For an arrow key, the reachable stops are gathered by walking the chain,
 * their scene rectangles are scored, and the winner takes focus and is scrolled into view. An
 * ancestor whose focusTrap property is true confines these moves to its descendants. No list of
 * stops is kept, so each move sees the items as they are at that moment.
 */
#include "ui/FocusNavigator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Overlap still accepted when an item should lie beyond an edge: moving right from an edge at 100,
// a candidate starting at 98 counts and one at 97 does not.
constexpr qreal edgeSlack = 2;
// A window holds a few hundred stops at most; the bound only guards against a broken chain.
constexpr int chainLimit = 20000;

bool shownOnScreen(const QQuickItem *item)
{
    if (item->width() <= 0 || item->height() <= 0)
        return false;
    // Opacity is tested on each ancestor because an item's own value does not include its
    // parents'.
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (!p->isVisible() || p->opacity() <= 0.01)
            return false;
    }
    return true;
}

bool isStop(const QQuickItem *item)
{
    return item && item->activeFocusOnTab() && item->isEnabled() && shownOnScreen(item);
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// A stop scrolled out of a list or page is only reached from inside that same list or page (the next
// card of a rail), never from outside it (a grid row scrolled away above the search field).
bool inViewFrom(const QQuickItem *item, const QQuickItem *from)
{
    const QRectF rect = sceneRect(item);
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        // A container that does not clip hides nothing. With a null from, no clipping container is
        // exempt.
        if (!p->clip() || (from && p->isAncestorOf(from)))
            continue;
        if (!sceneRect(p).intersects(rect))
            return false;
    }
    return true;
}

// The gap between two ranges, zero while they overlap.
qreal rangeGap(qreal aStart, qreal aEnd, qreal bStart, qreal bEnd)
{
    if (bStart >= aEnd)
        return bStart - aEnd;
    if (aStart >= bEnd)
        return aStart - bEnd;
    return 0;
}

qreal clampedScroll(qreal wanted, qreal minimum, qreal maximum)
{
    // std::clamp needs a lower bound not above the upper one. Content of 300 in a viewport of 500
    // without margins gives a maximum of -200, which is raised to the minimum of 0.
    return std::clamp(wanted, minimum, std::max(minimum, maximum));
}

} // namespace

int FocusNavigator::pick(const QRectF &from, const QList<QRectF> &candidates, Direction direction)
{
    const bool horizontal = direction == Left || direction == Right;
    int best = -1;
    qreal bestScore = std::numeric_limits<qreal>::max();
    qreal bestSideways = std::numeric_limits<qreal>::max();
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF &c = candidates.at(i);
        if (c.isEmpty())
            continue;
        qreal along = 0;
        switch (direction) {
        case Left:
            if (c.right() > from.left() + edgeSlack)
                continue;
            along = std::max<qreal>(0, from.left() - c.right());
            break;
        case Right:
            if (c.left() < from.right() - edgeSlack)
                continue;
            along = std::max<qreal>(0, c.left() - from.right());
            break;
        case Up:
            if (c.bottom() > from.top() + edgeSlack)
                continue;
            along = std::max<qreal>(0, from.top() - c.bottom());
            break;
        case Down:
            if (c.top() < from.bottom() - edgeSlack)
                continue;
            along = std::max<qreal>(0, c.top() - from.bottom());
            break;
        }
        const qreal gap = horizontal ? rangeGap(from.top(), from.bottom(), c.top(), c.bottom())
                                     : rangeGap(from.left(), from.right(), c.left(), c.right());
        // Sideways distance counts double to favour the same row or column: an aligned item 100
        // away scores 100 and beats one 20 away with a gap of 50, which scores 120.
        const qreal score = along + 2 * gap;
        const qreal sideways = horizontal ? std::abs(c.center().y() - from.center().y())
                                          : std::abs(c.center().x() - from.center().x());
        // Equal scores go to the closer centre; if that ties too, the strict comparison keeps the
        // earlier candidate.
        if (score < bestScore || (score == bestScore && sideways < bestSideways)) {
            best = i;
            bestScore = score;
            bestSideways = sideways;
        }
    }
    return best;
}

bool FocusNavigator::directionOfKey(int key, Direction *direction)
{
    switch (key) {
    case Qt::Key_Left: *direction = Left; return true;
    case Qt::Key_Right: *direction = Right; return true;
    case Qt::Key_Up: *direction = Up; return true;
    case Qt::Key_Down: *direction = Down; return true;
    default: return false;
    }
}

QQuickItem *FocusNavigator::trapOf(QQuickItem *item)
{
    // The search starts at the item itself and the innermost trap wins. An item without the
    // property yields an invalid QVariant, which reads as false.
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        if (p->property("focusTrap").toBool())
            return p;
    }
    return nullptr;
}

QList<QQuickItem *> FocusNavigator::stops(QQuickItem *from)
{
    QList<QQuickItem *> found;
    if (!from)
        return found;
    QQuickItem *trap = trapOf(from);
    QSet<QQuickItem *> seen;
    QQuickItem *item = from;
    for (int n = 0; n < chainLimit; ++n) {
        item = item->nextItemInFocusChain(true);
        // The seen set ends the walk when the chain loops without coming back to from.
        if (!item || item == from || seen.contains(item))
            break;
        seen.insert(item);
        if (isStop(item) && (!trap || trap->isAncestorOf(item)) && inViewFrom(item, from))
            found.append(item);
    }
    return found;
}

void FocusNavigator::ensureVisible(QQuickItem *item)
{
    if (!item)
        return;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        // QQuickFlickable is not public C++ API, hence the class and property names as text;
        // ListView and GridView inherit from it.
        if (!p->inherits("QQuickFlickable"))
            continue;
        // Measured from the Flickable's own corner, so the visible range runs from 0 to its size
        // at any scroll position. Taken afresh per level because an inner scroll moves the item.
        const QRectF r = item->mapRectToItem(p, QRectF(0, 0, item->width(), item->height()));
        const auto scroll = [&](const char *position, const char *origin, const char *contentSize,
                                const char *startMargin, const char *endMargin, qreal start, qreal length,
                                qreal viewport) {
            // Leaves up to half an item's length beyond it: length 100 at 350 in a viewport of 400
            // gets a room of 50 and scrolls by 100, ending at 250 to 350.
            const qreal room = std::max<qreal>(0, std::min(length / 2, (viewport - length) / 2));
            const qreal current = p->property(position).toReal();
            qreal wanted = current;
            if (start - room < 0)
                wanted = current + start - room;
            else if (start + length + room > viewport)
                wanted = current + start + length + room - viewport;
            if (wanted == current)
                return;
            // Margins widen the range: origin 0, content 1000, viewport 400 and margins of 20
            // allow -20 to 620.
            const qreal minimum = p->property(origin).toReal() - p->property(startMargin).toReal();
            const qreal maximum = p->property(origin).toReal() + p->property(contentSize).toReal()
                                  + p->property(endMargin).toReal() - viewport;
            p->setProperty(position, clampedScroll(wanted, minimum, maximum));
        };
        scroll("contentX", "originX", "contentWidth", "leftMargin", "rightMargin", r.x(), r.width(), p->width());
        scroll("contentY", "originY", "contentHeight", "topMargin", "bottomMargin", r.y(), r.height(), p->height());
    }
}

bool FocusNavigator::moveFocus(QQuickItem *from, Direction direction, QQuickItem *origin)
{
    if (!from)
        return false;
    if (!from->activeFocusOnTab()) {
        // A page or screen holding the focus: its first stop, else the first one around it.
        FocusNavigator navigator;
        // Inside a trap the fallback stays in that trap; otherwise the whole window is searched.
        // The direction plays no part here.
        QQuickItem *around = trapOf(from);
        if (!around && from->window())
            around = from->window()->contentItem();
        return navigator.focusFirst(from) || navigator.focusFirst(around);
    }
    const QList<QQuickItem *> candidates = stops(from);
    QList<QRectF> rects;
    rects.reserve(candidates.size());
    for (QQuickItem *c : candidates)
        rects.append(sceneRect(c));
    // A given origin replaces only the rectangle that distances are measured from; the stops and
    // the trap still depend on from.
    const int chosen = pick(sceneRect(origin ? origin : from), rects, direction);
    if (chosen < 0)
        return false;
    candidates.at(chosen)->forceActiveFocus(Qt::TabFocusReason);
    ensureVisible(candidates.at(chosen));
    return true;
}

bool FocusNavigator::stepFocus(QQuickItem *from, bool forward)
{
    if (!from)
        return false;
    QQuickItem *trap = trapOf(from);
    QSet<QQuickItem *> seen;
    QQuickItem *item = from;
    for (int n = 0; n < chainLimit; ++n) {
        item = item->nextItemInFocusChain(forward);
        // Coming back to from means no other stop was eligible, and focus stays where it was.
        if (!item || item == from || seen.contains(item))
            return false;
        seen.insert(item);
        if (isStop(item) && (!trap || trap->isAncestorOf(item)) && inViewFrom(item, from)) {
            item->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            ensureVisible(item);
            return true;
        }
    }
    return false;
}

bool FocusNavigator::move(QQuickItem *from, int key, QQuickItem *origin)
{
    Direction direction;
    // The short circuit matters: direction is left unset when the key is not an arrow.
    return directionOfKey(key, &direction) && moveFocus(from, direction, origin);
}

void FocusNavigator::focus(QQuickItem *item)
{
    if (!item)
        return;
    item->forceActiveFocus(Qt::TabFocusReason);
    ensureVisible(item);
}

bool FocusNavigator::focusFirst(QQuickItem *within)
{
    if (!within)
        return false;
    QList<QQuickItem *> inside;
    QSet<QQuickItem *> seen;
    QQuickItem *item = within;
    for (int n = 0; n < chainLimit; ++n) {
        item = item->nextItemInFocusChain(true);
        if (!item || item == within || seen.contains(item))
            break;
        seen.insert(item);
        // The null from also rules out stops hidden by clipping containers around within.
        if (isStop(item) && within->isAncestorOf(item) && inViewFrom(item, nullptr))
            inside.append(item);
    }
    if (inside.isEmpty())
        return false;
    // Reading order: top to bottom, then left to right.
    const auto first = std::min_element(inside.cbegin(), inside.cend(), [](QQuickItem *a, QQuickItem *b) {
        const QRectF ra = sceneRect(a);
        const QRectF rb = sceneRect(b);
        // Tops at 10 and 12 count as one row, where the left edge decides; 10 and 13 are different
        // rows.
        if (std::abs(ra.top() - rb.top()) > edgeSlack)
            return ra.top() < rb.top();
        return ra.left() < rb.left();
    });
    focus(*first);
    return true;
}
