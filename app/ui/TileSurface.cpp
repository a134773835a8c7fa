/*
 * Turns mouse, hover, key and focus events into tap signals and into the hovered, pressed and
 * keyboard-focused states of a tile. Mouse clicks are sorted by time into taps and double taps,
 * while Return, Enter and Space emit a tap directly. An event filter on the application remembers
 * whether a key or a pointer was used last, and a tile shows keyboard focus only while that agrees
 * with how it got the focus. Arrows and Tab go to FocusNavigator, and a key that moves nothing is
 * left to the surrounding items.
 */
#include "ui/TileSurface.h"

#include "ui/FocusNavigator.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>

/// Whether the keyboard is what the user used last, for the whole program: a key press says yes, a
/// press of a mouse button, a touch or a pen says no. Only the tile that holds the focus listens.
class KeyboardInUse : public QObject
{
public:
    static KeyboardInUse *instance()
    {
        // The application owns the object, and the QPointer turns null when it is deleted. Without
        // an application this returns null, which callers have to check.
        static QPointer<KeyboardInUse> s_instance;
        if (!s_instance && QCoreApplication::instance()) {
            s_instance = new KeyboardInUse(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(s_instance);
        }
        return s_instance;
    }
    static bool active()
    {
        const KeyboardInUse *self = instance();
        return !self || self->m_active;
    }
    void setFocusedTile(TileSurface *tile) { m_focused = tile; }
    void clearFocusedTile(TileSurface *tile)
    {
        // If another tile has registered in the meantime, a late focus-out from the old one must
        // not remove it.
        if (m_focused == tile)
            m_focused = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // A modifier alone changes nothing, so holding Ctrl for a mouse click does not bring
            // the ring back.
            if (!isModifier(static_cast<QKeyEvent *>(event)->key()))
                setActive(true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            setActive(false);
            break;
        default:
            break;
        }
        // The base filter returns false, so the event still reaches its target.
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    static bool isModifier(int key)
    {
        return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr
               || key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
    }
    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        // The focused tile gets no focus event when the input device changes, so it has to be told
        // here.
        if (m_focused)
            m_focused->updateKeyboardFocused();
    }

    // Until the user does anything, a focus given as by the keyboard shows.
    bool m_active = true;
    QPointer<TileSurface> m_focused;
};

TileSurface::ClickKind TileSurface::classifyClick(std::optional<quint64> &lastTapTime, quint64 now, bool hasDoubleTap)
{
    // If the window were 300 ms, clicks at 1000 and 1200 would give a tap and a double tap, and
    // one at 1250 a tap again, because the double tap cleared the time. A gap of exactly 300
    // starts a new tap. Testing for an earlier timestamp first keeps the unsigned subtraction from
    // wrapping.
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
    // Puts the tile in the window's tab chain, where FocusNavigator looks for its stops.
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

// The first click emits tapped at once instead of waiting for a second, so a double click gives
// tapped and then doubleTapped. With nothing connected to doubleTapped, quick clicks all count as
// taps.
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
    // Accepting the press makes this tile the mouse grabber, so the release comes here too.
    event->accept();
    setPressed(true);
}

void TileSurface::mouseReleaseEvent(QMouseEvent *event)
{
    // The pressed state is already gone if the grab was lost or the tile was disabled or hidden
    // meanwhile; such a release is no click.
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before the click, so tap handlers see the tile released. Letting go outside the tile
    // cancels the click.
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
    // Keypad keys carry this modifier; without removing it, keypad Enter would fail the
    // no-modifier tests below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    FocusNavigator::Direction direction;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && modifiers == Qt::NoModifier) {
        event->accept();
        // A held key taps once. Its repeats are still accepted, so they do not travel on to the
        // parent.
        if (!event->isAutoRepeat())
            Q_EMIT tapped();
    } else if (modifiers == Qt::NoModifier && FocusNavigator::directionOfKey(key, &direction)) {
        // Nothing that way: the list or page around may still use the key.
        event->setAccepted(FocusNavigator::moveFocus(this, direction));
    } else if (key == Qt::Key_Tab && modifiers == Qt::NoModifier) {
        event->setAccepted(FocusNavigator::stepFocus(this, true));
    } else if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && modifiers == Qt::ShiftModifier)) {
        // Shift+Tab can arrive as Backtab or as Tab with Shift, so both forms step backwards.
        event->setAccepted(FocusNavigator::stepFocus(this, false));
    } else {
        event->ignore();
    }
}

void TileSurface::focusInEvent(QFocusEvent *event)
{
    QQuickItem::focusInEvent(event);
    m_focusFromKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Registering first lets a later switch between keyboard and pointer reach this tile.
    if (KeyboardInUse *input = KeyboardInUse::instance())
        input->setFocusedTile(this);
    updateKeyboardFocused();
}

void TileSurface::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    m_focusFromKeyboard = false;
    if (KeyboardInUse *input = KeyboardInUse::instance())
        input->clearFocusedTile(this);
    updateKeyboardFocused();
}

// Example: a tile reached by Tab shows its focus, a mouse press hides it although the focus stays,
// and the next key shows it again, since the way the focus arrived is remembered until focus-out.
void TileSurface::updateKeyboardFocused()
{
    setKeyboardFocused(m_focusFromKeyboard && KeyboardInUse::active());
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
        // A disabled tile may get no leave or release event, so both states are reset here; hiding
        // does the same below.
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
    // Release, lost grab and disabling can all clear the same press; this test keeps the repeats
    // from emitting again.
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    Q_EMIT pressedChanged();
}
