/*
 * Wraps QtKeychain's job objects in coroutines that report store errors as a Result. Each of the
 * three operations first looks for a test backend; without one it builds a job for the application
 * id and user name and hands it to run. There the job is started and awaited, and its error is
 * mapped to a Status.
 */
#include "account/SecretStore.h"

#include "base/Logging.h"
#include "base/Timeouts.h"
#include "storage/AppDataDir.h"

#include <QDebug>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace SecretStore {
namespace {

// A secret service that never answers (a locked keyring waiting for a prompt nobody sees) must not
// hold up start-up or sign-in forever: after this long it counts as unavailable.
constexpr auto secretStoreLimit = 15s;

Backend &backendForTests()
{
    static Backend backend;
    return backend;
}

QCoro::Task<Result> run(QKeychain::Job *job, Wait wait)
{
    // QtKeychain jobs delete themselves after finishing by default; this one must survive the wait
    // so that its error and text can still be read. run takes ownership from its caller.
    job->setAutoDelete(false);
    std::unique_ptr<QKeychain::Job> owner(job);
    job->start();
    bool finished = true;
    // With a limit, qCoro gives an optional that is empty on timeout.
    if (wait == Wait::Limited)
        finished = (co_await qCoro(job, &QKeychain::Job::finished, secretStoreLimit)).has_value();
    else
        co_await qCoro(job, &QKeychain::Job::finished);
    if (!finished) {
        qCWarning(lcSecret).noquote() << u"the secret store did not answer in time"_s;
        // The job may still finish later; let it delete itself then.
        job->setAutoDelete(true);
        // Without this the unique_ptr would delete a job that is still running.
        owner.release();
        co_return Result{Status::Unavailable, {}};
    }
    switch (job->error()) {
    case QKeychain::NoError: {
        Result result{Status::Ok, {}};
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
            result.value = read->textData();
        co_return result;
    }
    // Kept apart from Unavailable, so CredentialsStore::remove can count a password that was not
    // there as removed.
    case QKeychain::EntryNotFound:
        co_return Result{Status::NotFound, {}};
    default:
        qCInfo(lcSecret).noquote() << u"secret store unavailable:"_s << job->errorString();
        co_return Result{Status::Unavailable, {}};
    }
}

QString service()
{
    return AppDataDir::applicationId.toString();
}

} // namespace

QCoro::Task<Result> readPassword(const QString &username, Wait wait)
{
    // The wait mode is not passed to the test backend, so no time limit is applied to it here.
    if (backendForTests())
        co_return co_await backendForTests()(Operation::Read, username, QString());
    auto *job = new QKeychain::ReadPasswordJob(service());
    job->setKey(username);
    co_return co_await run(job, wait);
}

QCoro::Task<Result> writePassword(const QString &username, const QString &password)
{
    if (backendForTests())
        co_return co_await backendForTests()(Operation::Write, username, password);
    auto *job = new QKeychain::WritePasswordJob(service());
    job->setKey(username);
    job->setTextData(password);
    co_return co_await run(job, Wait::Limited);
}

QCoro::Task<Result> deletePassword(const QString &username)
{
    if (backendForTests())
        co_return co_await backendForTests()(Operation::Delete, username, QString());
    auto *job = new QKeychain::DeletePasswordJob(service());
    job->setKey(username);
    co_return co_await run(job, Wait::Limited);
}

void setBackendForTests(Backend backend)
{
    backendForTests() = std::move(backend);
}

} // namespace SecretStore
