/*
 * Holds the one registry of the process, built on first use.
 */
#include "livetv/LivePreviewRegistry.h"

#include "livetv/LiveTvController.h"

LivePreviewRegistry &LivePreviewRegistry::instance()
{
    static LivePreviewRegistry registry;
    return registry;
}
