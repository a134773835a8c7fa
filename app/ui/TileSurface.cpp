#include "ui/TileSurface.h"

#include "ui/FocusNavigator.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>

TileSurface::ClickKind TileSurface::classifyClick(std::optional<quint64> &lastTapTime, quint64 now, bool hasDoubleTap)
{
    if (!hasDoubleTap || !lastTapTime || now < *lastTapTime || now - *lastTapTime >= doubleTapWindowMs) {
        lastTapTime = now;
        return ClickKind::Tap;
    }
    lastTapTime.reset();
    return ClickKind::DoubleTap;
}

TileSurface::TileSurface(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setActiveFocusOnTab(true);
    applyCursor();
}

void TileSurface::setCursorShape(Qt::CursorShape shape)
{
    if (shape == m_cursorShape)
        return;
    m_cursorShape = shape;
    applyCursor();
    Q_EMIT cursorShapeChanged();
}

void TileSurface::applyCursor()
{
    if (isEnabled())
        setCursor(QCursor(m_cursorShape));
    else
        unsetCursor();
}

void TileSurface::click(qulonglong timestampMs)
{
    const bool hasDoubleTap = isSignalConnected(QMetaMethod::fromSignal(&TileSurface::doubleTapped));
    if (classifyClick(m_lastTapTime, timestampMs, hasDoubleTap) == ClickKind::Tap)
        Q_EMIT tapped();
    else
        Q_EMIT doubleTapped();
}

void TileSurface::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    setPressed(true);
}

void TileSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    setPressed(false);
    if (contains(event->position()))
        click(event->timestamp());
}

void TileSurface::mouseUngrabEvent()
{
    // A list that starts scrolling takes the press away: no click.
    setPressed(false);
}

void TileSurface::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    FocusNavigator::Direction direction;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && modifiers == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat())
            Q_EMIT tapped();
    } else if (modifiers == Qt::NoModifier && FocusNavigator::directionOfKey(key, &direction)) {
        // Nothing that way: the list or page around may still use the key.
        event->setAccepted(FocusNavigator::moveFocus(this, direction));
    } else if (key == Qt::Key_Tab && modifiers == Qt::NoModifier) {
        event->setAccepted(FocusNavigator::stepFocus(this, true));
    } else if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && modifiers == Qt::ShiftModifier)) {
        event->setAccepted(FocusNavigator::stepFocus(this, false));
    } else {
        event->ignore();
    }
}

void TileSurface::focusInEvent(QFocusEvent *event)
{
    QQuickItem::focusInEvent(event);
    setKeyboardFocused(event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
}

void TileSurface::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    setKeyboardFocused(false);
}

void TileSurface::setKeyboardFocused(bool focused)
{
    if (focused == m_keyboardFocused)
        return;
    m_keyboardFocused = focused;
    Q_EMIT keyboardFocusedChanged();
}

void TileSurface::hoverEnterEvent(QHoverEvent *event)
{
    event->accept();
    setHovered(true);
}

void TileSurface::hoverLeaveEvent(QHoverEvent *event)
{
    event->accept();
    setHovered(false);
}

void TileSurface::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemEnabledHasChanged) {
        applyCursor();
        if (!value.boolValue) {
            setHovered(false);
            setPressed(false);
        }
    } else if (change == ItemVisibleHasChanged && !value.boolValue) {
        setHovered(false);
        setPressed(false);
    }
    QQuickItem::itemChange(change, value);
}

void TileSurface::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    Q_EMIT hoveredChanged();
}

void TileSurface::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    Q_EMIT pressedChanged();
}
