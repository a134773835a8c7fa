#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>

namespace detail {
/// Tells every waiter of a SharedTask that its result is there.
class SharedTaskSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void finished();
};
} // namespace detail

/// One running task that any number of callers can await: each gets the same result, or the same
/// failure rethrown. The work runs to its end even when nobody waits any more. UI thread only.
template<typename T>
class SharedTask
{
public:
    SharedTask() = default;
    explicit SharedTask(QCoro::Task<T> task)
        : m_state(std::make_shared<State>())
    {
        run(std::move(task), m_state);
    }

    bool isValid() const { return m_state != nullptr; }
    bool isFinished() const { return m_state && m_state->finished; }

    /// Waits for the shared work; throws what it threw.
    QCoro::Task<T> result() const
    {
        const auto state = m_state; // keep it alive even if this SharedTask goes away meanwhile
        if (!state->finished)
            co_await qCoro(&state->signal, &detail::SharedTaskSignal::finished);
        if (state->error)
            std::rethrow_exception(state->error);
        co_return T(*state->value); // a copy: co_return of an lvalue would move from the shared value
    }

    /// Same work (same running task).
    bool operator==(const SharedTask &other) const { return m_state == other.m_state; }

private:
    struct State
    {
        detail::SharedTaskSignal signal;
        std::optional<T> value;
        std::exception_ptr error;
        bool finished = false;
    };

    static QCoro::Task<void> run(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finished = true;
        Q_EMIT state->signal.finished();
    }

    std::shared_ptr<State> m_state;
};

/// Waits for `task`, which `owner` holds in `slot` while it runs, and then empties the slot when it
/// still holds that task, so the finished work's result is not kept alive there.
template<typename T>
QCoro::Task<T> awaitReleasing(SharedTask<T> task, QPointer<QObject> owner, SharedTask<T> *slot)
{
    const auto release = [&] {
        if (owner && *slot == task)
            *slot = {};
    };
    try {
        auto waiting = task.result();
        T value = co_await std::move(waiting);
        release();
        co_return value;
    } catch (...) {
        release();
        throw;
    }
}
