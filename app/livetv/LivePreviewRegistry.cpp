#include "livetv/LivePreviewRegistry.h"

#include "livetv/LiveTvController.h"

LivePreviewRegistry &LivePreviewRegistry::instance()
{
    static LivePreviewRegistry registry;
    return registry;
}

LiveTvController *LivePreviewRegistry::current() const
{
    for (auto it = m_screens.crbegin(); it != m_screens.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

void LivePreviewRegistry::add(LiveTvController *screen)
{
    if (!screen || m_screens.contains(screen))
        return;
    m_screens.append(screen);
    Q_EMIT currentChanged();
}

void LivePreviewRegistry::remove(LiveTvController *screen)
{
    LiveTvController *before = current();
    m_screens.removeIf([screen](const QPointer<LiveTvController> &entry) { return !entry || entry == screen; });
    if (current() != before)
        Q_EMIT currentChanged();
}
