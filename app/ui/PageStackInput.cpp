#include "ui/PageStackInput.h"

PageStackInput::PageStackInput(QObject *parent)
    : QObject(parent)
{
}

void PageStackInput::setStack(QQuickItem *stack)
{
    if (stack == m_stack)
        return;
    if (m_stack)
        disconnect(m_stack, nullptr, this, nullptr);
    dropPageConnections();
    m_stack = stack;
    if (m_stack) {
        // By name: the stack is a StackView, whose class is not public API.
        connect(m_stack, SIGNAL(busyChanged()), this, SLOT(followPages()));
        connect(m_stack, SIGNAL(currentItemChanged()), this, SLOT(followPages()));
        followPages();
    }
    Q_EMIT stackChanged();
}

bool PageStackInput::passesClicks(const QQuickItem *current, const QList<QQuickItem *> &pages)
{
    if (!current || !current->isVisible() || current->opacity() <= 0)
        return false;
    for (const QQuickItem *page : pages) {
        if (page != current && page->isVisible())
            return false;
    }
    return true;
}

void PageStackInput::dropPageConnections()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_pageConnections))
        disconnect(connection);
    m_pageConnections.clear();
}

void PageStackInput::followPages()
{
    dropPageConnections();
    if (!m_stack || !m_stack->property("busy").toBool())
        return; // out of a transition the stack blocks nothing
    // The pages' fades and the leaving page's hiding decide when clicks may pass.
    const QList<QQuickItem *> pages = m_stack->childItems();
    for (QQuickItem *page : pages) {
        m_pageConnections.append(connect(page, &QQuickItem::opacityChanged, this, &PageStackInput::update));
        m_pageConnections.append(connect(page, &QQuickItem::visibleChanged, this, &PageStackInput::update));
    }
    update();
}

void PageStackInput::update()
{
    if (!m_stack || !m_stack->property("busy").toBool())
        return;
    // Set both ways: a page pushed while the last transition still runs starts a new one without the
    // stack turning its blocking on again.
    const auto *current = m_stack->property("currentItem").value<QQuickItem *>();
    m_stack->setFiltersChildMouseEvents(!passesClicks(current, m_stack->childItems()));
}
