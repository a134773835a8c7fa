// Input: one byte choosing the reader, then a "get_vod_info" or "get_series_info" answer (or a stored
// details record). Invariants: reading never crashes; details survive their stored record.

#include "FuzzSupport.h"
#include "base/JsonText.h"
#include "text/TitleDetails.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const nlohmann::ordered_json value = JsonText::parse(fuzzInput(data + 1, size - 1));
    if (value.is_discarded())
        return 0;
    TitleDetails details;
    switch (data[0] % 3) {
    case 0: {
        const nlohmann::ordered_json *info = JsonText::member(value, "info");
        details = parseDetails(info ? *info : value);
        (void)parseDuration(info ? *info : value);
        break;
    }
    case 1: {
        const SeriesInfo series = parseSeriesInfo(value);
        details = series.details;
        for (const Episode &episode : series.episodes)
            (void)episode.id;
        break;
    }
    default:
        details = TitleDetails::fromRecord(value);
        break;
    }
    const nlohmann::ordered_json record = details.toRecord();
    if (TitleDetails::fromRecord(record).toRecord() != record)
        std::abort();
    return 0;
}
