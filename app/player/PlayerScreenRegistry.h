#pragma once

#include "base/ActiveRegistry.h"

class PlayerScreenController;

/// The player pages that are playing now, newest last. A page joins when it starts and leaves when it
/// is released; an episode switch starts the new page before the old one goes, so `current` never
/// blinks.
class PlayerScreenRegistry : public ActiveRegistry<PlayerScreenController>
{
public:
    static PlayerScreenRegistry &instance();
};
