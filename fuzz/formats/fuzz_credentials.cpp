// Input: the stored credentials text (the backend's credentials object as saved in the preferences).
// Invariant: reading it and everything derived from it never crashes.

#include "FuzzSupport.h"
#include "account/CredentialsStore.h"
#include "base/JsonText.h"
#include "base/ServerCredentials.h"
#include "storage/PreferencesStore.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    static QTemporaryDir dir;
    static PreferencesStore store(dir.filePath(QStringLiteral("preferencias.json")));
    store.writeText(QStringLiteral("xtream_credentials"), QString::fromUtf8(bytes));
    const std::optional<ServerCredentials> saved = CredentialsStore::readSaved(store);
    if (saved) {
        (void)saved->username();
        (void)saved->password();
        (void)saved->baseUrl();
        (void)saved->currentLabel();
        (void)saved->hasPasswordMember();
        (void)JsonText::compact(saved->objectWithoutPassword());
    }
    return 0;
}
