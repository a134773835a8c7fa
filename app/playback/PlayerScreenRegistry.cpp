/*
 * Creates the registry on the first call and hands out that one object.
 */
#include "playback/PlayerScreenRegistry.h"

#include "playback/PlayerScreenController.h"

PlayerScreenRegistry &PlayerScreenRegistry::instance()
{
    static PlayerScreenRegistry registry;
    return registry;
}
