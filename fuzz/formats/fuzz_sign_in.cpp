// Input: an answer of the sign-in (first line the Content-Type, then the body): the backend's login
// or direct registration, or the provider's player API without action. Invariant: reading it as the
// sign-in does, and using the credentials it delivers, never crashes; refusals are SignInError.

#include "FuzzSupport.h"
#include "account/SignIn.h"
#include "base/JsonText.h"
#include "base/ServerCredentials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const HttpAnswer answer = fuzzAnswer(data, size);
    const nlohmann::ordered_json value =
        JsonText::parse(HttpFetch::decodeText(answer.body, answer.contentType).toUtf8());

    if (const auto credentials = SignIn::deliveredCredentials(answer.status, value)) {
        const ServerCredentials saved(*credentials);
        (void)saved.username();
        (void)saved.password();
        (void)saved.baseUrl();
        (void)saved.currentLabel();
        for (const ServerAddress &address : saved.addresses())
            (void)saved.withAddress(address).baseUrl();
        (void)JsonText::compact(saved.objectWithoutPassword());
    }
    (void)SignIn::loginRefusalMessage(value);

    if (const nlohmann::ordered_json *userInfo = SignIn::acceptedUserInfo(answer.status, value)) {
        try {
            SignIn::checkAccountStatus(*userInfo);
        } catch (const SignInError &) {
        }
        // What the registration sends on.
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        for (const char *key : {"exp_date", "is_trial"}) {
            const nlohmann::ordered_json *member = JsonText::member(*userInfo, key);
            body[key] = member ? *member : nlohmann::ordered_json(nullptr);
        }
        (void)JsonText::compact(body);
    }
    return 0;
}
