#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace detail {
/// Carries the "a result is there" moment of a race to the awaiting coroutine.
class RaceSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void settled();
};
} // namespace detail

/// Races `task` against a timer: the task's result, or nullopt when `limit` passes first. The task
/// keeps running to its end either way; its late result is dropped. This is the one way the program
/// gives up on slow work silently.
template<typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    struct State
    {
        detail::RaceSignal signal;
        std::optional<T> result;
        bool settled = false;
    };
    auto state = std::make_shared<State>();
    task.then([state](T value) {
        if (state->settled)
            return;
        state->result = std::move(value);
        state->settled = true;
        Q_EMIT state->signal.settled();
    });
    if (!state->settled)
        co_await qCoro(&state->signal, &detail::RaceSignal::settled, limit);
    state->settled = true;
    co_return std::move(state->result);
}

/// The same for work without a result: true when it finished within `limit`.
inline QCoro::Task<bool> withTimeout(QCoro::Task<void> task, std::chrono::milliseconds limit)
{
    struct State
    {
        detail::RaceSignal signal;
        bool finished = false;
        bool settled = false;
    };
    auto state = std::make_shared<State>();
    task.then([state]() {
        if (state->settled)
            return;
        state->finished = true;
        state->settled = true;
        Q_EMIT state->signal.settled();
    });
    if (!state->settled)
        co_await qCoro(&state->signal, &detail::RaceSignal::settled, limit);
    state->settled = true;
    co_return state->finished;
}
