#pragma once

#include "service/ServiceError.h"

#include <utility>
#include <variant>

// The value of a service call, or why there is none.
template <typename T>
class Result
{
public:
    Result(T value) : m_outcome(std::move(value)) {}
    Result(ServiceError error) : m_outcome(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_outcome); }
    const T &value() const { return std::get<T>(m_outcome); }
    T &value() { return std::get<T>(m_outcome); }
    const ServiceError &error() const { return std::get<ServiceError>(m_outcome); }

private:
    std::variant<T, ServiceError> m_outcome;
};
