// Input: the stored progress value. Invariants: decoding never crashes; what decodes encodes to a
// value that decodes to as many entries.

#include "FuzzSupport.h"
#include "library/ProgressStore.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto map = ProgressStore::decode(QString::fromUtf8(fuzzInput(data, size)));
    if (!map)
        return 0;
    const auto again = ProgressStore::decode(ProgressStore::encode(*map));
    if (!again || again->size() != map->size())
        std::abort();
    return 0;
}
