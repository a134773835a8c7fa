#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The clickable surface under every tile of the kit (the root of FocusTile.qml): follows the pointer
/// (`hovered`), shows the clicking hand, takes clicks over its whole rectangle, and tells a single click
/// from a quick double click by the clicks' own event times.
///
/// Click rule: the first click always emits `tapped` at once. A second click less than 300 ms after a
/// tap emits `doubleTapped` instead, but only when something handles `doubleTapped`; a third quick click
/// counts as a new first click.
///
/// Keyboard: a tile is a Tab stop; Enter, Return and Space tap it, the arrow keys and Tab move the focus
/// on (FocusNavigator). `keyboardFocused` is true while it holds the focus the keyboard gave it and the
/// keyboard is the last thing the user used, which the kit draws as the focus ring: as in desktop
/// toolkits, a press of the mouse (or a touch) hides the ring until the next key, also on a tile that
/// takes the focus afterwards (a page that gives it back when it closes).
class TileSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    Q_PROPERTY(bool keyboardFocused READ keyboardFocused NOTIFY keyboardFocusedChanged)
    Q_PROPERTY(Qt::CursorShape cursorShape READ cursorShape WRITE setCursorShape NOTIFY cursorShapeChanged)

public:
    /// Two clicks at least this far apart are two single clicks.
    static constexpr quint64 doubleTapWindowMs = 300;

    enum class ClickKind { Tap, DoubleTap };
    /// The pure rule: classifies a click at `now` (ms) and updates `lastTapTime`.
    static ClickKind classifyClick(std::optional<quint64> &lastTapTime, quint64 now, bool hasDoubleTap);

    explicit TileSurface(QQuickItem *parent = nullptr);

    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }
    bool keyboardFocused() const { return m_keyboardFocused; }
    Qt::CursorShape cursorShape() const { return m_cursorShape; }
    void setCursorShape(Qt::CursorShape shape);

    /// Runs the click rule for a click at `timestampMs` (the event's time); used by the mouse handling
    /// and by tests.
    Q_INVOKABLE void click(qulonglong timestampMs);

Q_SIGNALS:
    void tapped();
    void doubleTapped();
    void hoveredChanged();
    void pressedChanged();
    void cursorShapeChanged();
    void keyboardFocusedChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void setHovered(bool hovered);
    void setPressed(bool pressed);
    void applyCursor();
    void setKeyboardFocused(bool focused);
    void updateKeyboardFocused();
    friend class KeyboardInUse;

    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocused = false;
    /// The focus this tile holds came from Tab, Backtab or the arrow keys.
    bool m_focusFromKeyboard = false;
    Qt::CursorShape m_cursorShape = Qt::PointingHandCursor;
    std::optional<quint64> m_lastTapTime;
};
