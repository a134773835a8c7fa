#pragma once

#include "account/CredentialsStore.h"

#include <QtTest>

/// A sign-in saves the account in the background, into the preferences store it was given. A test
/// that replaces or resets its store waits for those saves first.
inline void waitForCredentialSaves()
{
    QTRY_COMPARE_WITH_TIMEOUT(CredentialsStore::savesInProgress(), 0, 30000);
}
