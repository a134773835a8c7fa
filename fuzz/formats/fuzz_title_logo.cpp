// Input: the backend's title-logo answer (first line the Content-Type, then the body). Invariant:
// reading it never crashes, and what it yields is empty or an absolute http(s) address.

#include "FuzzSupport.h"
#include "text/Metadata.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QString> logo = MetadataService::logoFromAnswer(fuzzAnswer(data, size));
    if (logo && !logo->isEmpty() && !logo->startsWith(QStringLiteral("http://"))
        && !logo->startsWith(QStringLiteral("https://")))
        std::abort();
    return 0;
}
