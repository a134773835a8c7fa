// Input: a "get_short_epg" answer. Invariant: reading never crashes.

#include "FuzzSupport.h"
#include "base/JsonText.h"
#include "guide/GuideCache.h"

// Parses the input as JSON, stops if that fails, and formats each guide entry's start so that odd
// dates are exercised too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const nlohmann::ordered_json value = JsonText::parse(fuzzInput(data, size));
    if (value.is_discarded())
        return 0;
    for (const GuideEntry &entry : parseShortGuide(value))
        (void)entry.start.toString();
    return 0;
}
