#include "playback/PlayerScreenRegistry.h"

#include "playback/PlayerScreenController.h"

PlayerScreenRegistry &PlayerScreenRegistry::instance()
{
    static PlayerScreenRegistry registry;
    return registry;
}

PlayerScreenController *PlayerScreenRegistry::current() const
{
    for (auto it = m_screens.crbegin(); it != m_screens.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

void PlayerScreenRegistry::add(PlayerScreenController *screen)
{
    if (!screen || m_screens.contains(screen))
        return;
    m_screens.append(screen);
    Q_EMIT currentChanged();
}

void PlayerScreenRegistry::remove(PlayerScreenController *screen)
{
    PlayerScreenController *before = current();
    m_screens.removeIf([screen](const QPointer<PlayerScreenController> &entry) {
        return !entry || entry == screen;
    });
    if (current() != before)
        Q_EMIT currentChanged();
}
