// Input: the player API's answer without action (account status). Invariant: reading it, as the
// account panel and the sign-in do, never crashes; refusals are exceptions the callers catch.

#include "FuzzSupport.h"
#include "account/SignIn.h"
#include "base/JsonText.h"
#include "base/RequestError.h"
#include "catalog/AccountInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const nlohmann::ordered_json value = JsonText::parse(fuzzInput(data, size));
    if (value.is_discarded())
        return 0;
    try {
        const AccountInfo info = AccountInfo::fromAnswer(value);
        (void)info.isActive();
        (void)info.statusLabel();
        (void)info.expiryLabel();
    } catch (const RequestError &) {
    }
    if (const nlohmann::ordered_json *userInfo = JsonText::member(value, "user_info")) {
        try {
            SignIn::checkAccountStatus(*userInfo);
        } catch (const SignInError &) {
        }
    }
    return 0;
}
