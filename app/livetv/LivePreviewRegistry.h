#pragma once

#include "base/ActiveRegistry.h"

class LiveTvController;

/// The live TV screens whose preview shows a channel now, newest last. A screen joins when its preview
/// gets a channel and leaves when the preview stops or the screen goes.
class LivePreviewRegistry : public ActiveRegistry<LiveTvController>
{
public:
    static LivePreviewRegistry &instance();
};
