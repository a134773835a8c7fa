#pragma once

#include "base/RequestError.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <variant>

/// Waits for a coroutine in a nested event loop and returns its result or rethrows its failure.
/// (QCoro::waitFor never returns when the coroutine throws.)
namespace AwaitTaskDetail {

template<typename T>
QCoro::Task<std::variant<T, std::exception_ptr>> capture(QCoro::Task<T> task)
{
    try {
        co_return std::variant<T, std::exception_ptr>(co_await std::move(task));
    } catch (...) {
        co_return std::variant<T, std::exception_ptr>(std::current_exception());
    }
}

struct Outcome
{
    std::exception_ptr error;
};

inline QCoro::Task<Outcome> captureVoid(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

} // namespace AwaitTaskDetail

template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    auto result = QCoro::waitFor(AwaitTaskDetail::capture(std::move(task)));
    if (auto *error = std::get_if<std::exception_ptr>(&result))
        std::rethrow_exception(*error);
    return std::get<T>(std::move(result));
}

inline void awaitTask(QCoro::Task<void> task)
{
    if (const auto outcome = QCoro::waitFor(AwaitTaskDetail::captureVoid(std::move(task))); outcome.error)
        std::rethrow_exception(outcome.error);
}

/// Runs `task` and returns the RequestError it failed with; nothing when it succeeded.
template<typename T>
std::optional<RequestError> failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const RequestError &error) {
        return error;
    }
    return std::nullopt;
}
