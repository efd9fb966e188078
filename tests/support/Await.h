#pragma once

#include <QCoroTask>

#include <optional>

// Runs the event loop until the task ends and returns its value; unlike QCoro::waitFor, the value
// needs no default constructor.
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> value;
    QCoro::waitFor([](QCoro::Task<T> running, std::optional<T> *out) -> QCoro::Task<> {
        out->emplace(co_await running);
    }(std::move(task), &value));
    return std::move(*value);
}
