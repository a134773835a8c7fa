#pragma once

#include "account/SecretStore.h"

#include <QCoroTimer>

#include <chrono>
#include <memory>
#include <optional>

/// Stands in for the desktop's secret store while it lives: every call waits until the test calls
/// `answer`, as a keyring showing an unlock prompt does, or for ever.
class FakeKeyring
{
public:
    FakeKeyring()
    {
        SecretStore::setBackendForTests([state = m_state](SecretStore::Operation operation, QString, QString password) {
            return call(state, operation, password);
        });
    }
    ~FakeKeyring() { SecretStore::setBackendForTests({}); }
    FakeKeyring(const FakeKeyring &) = delete;
    FakeKeyring &operator=(const FakeKeyring &) = delete;

    int pendingCalls() const { return m_state->pending; }
    std::optional<QString> storedPassword() const { return m_state->password; }
    void setStoredPassword(const QString &password) { m_state->password = password; }

    /// Lets every waiting call finish with `status` (with Ok, a read finds the stored password or
    /// reports NotFound), once the event loop runs.
    void answer(SecretStore::Status status)
    {
        m_state->status = status;
        ++m_state->answers;
    }

private:
    // Shared with the waiting calls, which may outlive the fake when a test never answers them.
    struct State
    {
        SecretStore::Status status = SecretStore::Status::Unavailable;
        std::optional<QString> password;
        int pending = 0;
        int answers = 0;
    };

    static QCoro::Task<SecretStore::Result> call(std::shared_ptr<State> self, SecretStore::Operation operation,
                                                 QString password)
    {
        using namespace std::chrono_literals;
        const int seen = self->answers;
        ++self->pending;
        while (self->answers == seen)
            co_await QCoro::sleepFor(5ms);
        --self->pending;
        SecretStore::Result result{self->status, {}};
        if (self->status != SecretStore::Status::Ok)
            co_return result;
        switch (operation) {
        case SecretStore::Operation::Write:
            self->password = password;
            break;
        case SecretStore::Operation::Delete:
            self->password.reset();
            break;
        case SecretStore::Operation::Read:
            if (self->password)
                result.value = *self->password;
            else
                result.status = SecretStore::Status::NotFound;
            break;
        }
        co_return result;
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
