/*
 * Holds either a value or an error in one variant: check ok() first, since reading the absent side
 * throws std::bad_variant_access. T and Error must differ.
 */
#pragma once

#include <utility>
#include <variant>

// The value of a call, or why there is none.
template <typename T, typename Error>
class Result
{
public:
    Result(T value) : m_outcome(std::move(value)) {}
    Result(Error error) : m_outcome(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_outcome); }
    const T &value() const { return std::get<T>(m_outcome); }
    T &value() { return std::get<T>(m_outcome); }
    const Error &error() const { return std::get<Error>(m_outcome); }

private:
    std::variant<T, Error> m_outcome;
};
