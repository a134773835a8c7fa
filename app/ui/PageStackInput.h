#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// Lets a page stack (a StackView) pass clicks to the page it brings into view while a page transition
/// is still running. The stack drops every press for the whole transition (to keep the leaving page
/// from being clicked by accident), and the item under the pointer is handed the grab without ever
/// seeing the press, so its release is ignored too: a click on a page that is already drawn, fading
/// in, was lost. The stack's own blocking stays on while the leaving page is still shown or the new
/// page is not drawn yet; it is lifted once only the new page is visible.
class PageStackInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *stack READ stack WRITE setStack NOTIFY stackChanged)

public:
    explicit PageStackInput(QObject *parent = nullptr);

    QQuickItem *stack() const { return m_stack; }
    void setStack(QQuickItem *stack);

    /// The rule: during a transition, clicks may reach the pages once `current` is drawn and every
    /// other page is hidden.
    static bool passesClicks(const QQuickItem *current, const QList<QQuickItem *> &pages);

Q_SIGNALS:
    void stackChanged();

private Q_SLOTS:
    void update();
    void followPages();

private:
    void dropPageConnections();

    QPointer<QQuickItem> m_stack;
    QList<QMetaObject::Connection> m_pageConnections;
};
