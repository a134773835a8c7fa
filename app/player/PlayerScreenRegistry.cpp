/*
 * Hands out one shared registry, built on the first call.
 */
#include "player/PlayerScreenRegistry.h"

#include "player/PlayerScreenController.h"

PlayerScreenRegistry &PlayerScreenRegistry::instance()
{
    static PlayerScreenRegistry registry;
    return registry;
}
