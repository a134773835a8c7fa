// Input: the backend's direct-server list (first line the Content-Type, then the body). Invariant:
// reading it and deriving each server's address never crashes.

#include "FuzzSupport.h"
#include "account/SignIn.h"
#include "base/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const HttpAnswer answer = fuzzAnswer(data, size);
    const nlohmann::ordered_json value =
        JsonText::parse(HttpFetch::decodeText(answer.body, answer.contentType).toUtf8());
    for (const nlohmann::ordered_json &entry : SignIn::directServers(answer.status, value)) {
        (void)SignIn::directServerUrl(entry);
        if (const nlohmann::ordered_json *id = JsonText::member(entry, "id"))
            (void)JsonText::compact(*id);
    }
    return 0;
}
