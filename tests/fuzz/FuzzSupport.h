#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A property a harness holds its code to; a violation is a crash, which the fuzzer keeps as a finding.
#define FUZZ_CHECK(condition) ((condition) ? void() : fuzzFailure(#condition, __FILE__, __LINE__))

[[noreturn]] inline void fuzzFailure(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    std::abort();
}

// Takes typed values off the front of the fuzzer's bytes; zeros once they run out.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    template <typename T>
    T take()
    {
        T value{};
        const std::size_t count = std::min(sizeof(T), m_size);
        if (count > 0)
            std::memcpy(&value, m_data, count);
        m_data += count;
        m_size -= count;
        return value;
    }

    // One of `count` choices.
    unsigned choice(unsigned count) { return take<std::uint8_t>() % count; }

    // Up to `maxBytes` bytes, as UTF-8 text.
    QString text(std::size_t maxBytes)
    {
        const std::size_t length = std::min<std::size_t>(take<std::uint8_t>() % (maxBytes + 1), m_size);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(m_data), qsizetype(length));
        m_data += length;
        m_size -= length;
        return text;
    }

    QByteArray rest() const { return QByteArray(reinterpret_cast<const char *>(m_data), qsizetype(m_size)); }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
};
