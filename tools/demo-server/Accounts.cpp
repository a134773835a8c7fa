/*
 * Holds the fixed table of demo accounts and looks one up by user name. Each entry starts from the
 * Account defaults and sets only what makes its case differ, so the table reads as a list of
 * sign-in situations. The backend's answers are derived from these fields, but credentialsJson
 * also compares the names demo, teste and maria silva directly, so renaming one of those changes
 * the shape of its answer.
 */
#include "Accounts.h"

using namespace Qt::StringLiterals;

namespace Demo {

const QList<Account> &accounts()
{
    // Built once, on the first call, and never changed afterwards, so the pointers findAccount
    // returns stay valid until the program ends.
    static const QList<Account> list = [] {
        QList<Account> l;
        Account a;

        // The reset brings back every default; without it a flag set for one account would carry
        // over to the next.
        a = {};
        a.username = a.password = u"demo"_s;
        a.maxConnections = 2;
        a.note = u"active; credentials list two reserve addresses (localhost, 127.0.0.2)"_s;
        l.append(a);

        a = {};
        a.username = a.password = u"teste"_s;
        a.expiryDays = 7;
        a.expiryAsNumber = true;
        a.trial = true;
        a.trialAsNumber = true;
        a.note = u"trial account (is_trial 1), expires in 7 days"_s;
        l.append(a);

        a = {};
        a.username = a.password = u"vencido"_s;
        a.backend = Account::Backend::TryDirect;
        a.backendMessage = u"Assinatura não localizada no painel."_s;
        a.expiryDays = -30;
        a.note = u"backend says try_direct; the direct server reports it expired 30 days ago"_s;
        l.append(a);

        a = {};
        a.username = a.password = u"inativo"_s;
        a.backend = Account::Backend::TryDirect;
        a.status = u"Disabled"_s;
        a.expiryDays = 90;
        a.note = u"backend says try_direct; the direct server reports status Disabled"_s;
        l.append(a);

        a = {};
        a.username = a.password = u"direto"_s;
        a.backend = Account::Backend::TryDirect;
        a.expiryDays = 60;
        a.registrable = true;
        a.note = u"unknown to the backend; a direct server accepts it and the backend registers it"_s;
        l.append(a);

        a = {};
        a.username = a.password = u"ninguem"_s;
        a.backend = Account::Backend::Message;
        a.backendMessage = u"Usuário não encontrado. Fale com seu revendedor."_s;
        a.onProvider = false;
        a.note = u"nothing accepts it; the backend's message is shown"_s;
        l.append(a);

        a = {};
        a.username = u"maria silva"_s;
        a.password = u"s3nha&é"_s;
        a.expiryNull = true;
        a.note = u"space, ampersand and accent in the credentials; no expiry date"_s;
        l.append(a);

        a = {};
        a.username = a.password = u"grande"_s;
        a.big = true;
        a.note = u"sees the benchmark-sized catalog (--big-* sizes)"_s;
        l.append(a);
        return l;
    }();
    return list;
}

const Account *findAccount(const QString &username)
{
    // The comparison is exact and case-sensitive; an unknown name gives a null pointer that the
    // caller has to check.
    for (const Account &a : accounts()) {
        if (a.username == username)
            return &a;
    }
    return nullptr;
}

} // namespace Demo
