#pragma once

#include <QList>
#include <QString>

namespace Demo {

/// The demo accounts: how the service backend answers their sign-in, and what the provider server
/// reports for them.
struct Account
{
    enum class Backend {
        Login,     ///< the backend answers 200 with complete credentials
        TryDirect, ///< the backend answers {"try_direct": true, ...}: the direct servers are tried
        Message,   ///< the backend answers 401 with a "message" (and no try_direct)
    };

    QString username;
    QString password;
    Backend backend = Backend::Login;
    QString backendMessage;  ///< the "message" of the backend's answer (may be empty)
    bool onProvider = true;  ///< the provider server accepts the user name and password
    QString status = QStringLiteral("Active");
    int expiryDays = 365;    ///< days from now of "exp_date"
    bool expiryNull = false; ///< "exp_date": null (no expiry)
    bool expiryAsNumber = false;
    bool trial = false;
    bool trialAsNumber = false;
    int maxConnections = 1;
    bool big = false;        ///< sees the benchmark-sized catalog
    bool registrable = false;///< the backend registers it from a direct server
    QString note;            ///< what the account is for (README, --help)
};

const QList<Account> &accounts();
const Account *findAccount(const QString &username);

} // namespace Demo
