#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// A strict reader over one JSON value that knows where it sits in the reply
// ("res.board.employeeList[0].days[1].totalMinutes"). Every read checks the JSON type first; a wrong
// type or a missing member throws DecodingFailure with a Chinese text naming that place.
class JsonNode
{
public:
    struct DecodingFailure
    {
        QString description;
    };

    JsonNode(const nlohmann::json &value, std::string path);

    // A required member: present and not null.
    JsonNode member(const char *key) const;
    // An optional member: missing and null are both absent.
    std::optional<JsonNode> optionalMember(const char *key) const;

    QString text() const;
    double number() const;
    qint64 integer() const;
    bool boolean() const;
    std::vector<JsonNode> elements() const;

    template <typename T, typename Read>
    std::optional<T> optional(const char *key, Read read) const
    {
        const std::optional<JsonNode> node = optionalMember(key);
        return node ? std::optional<T>(read(*node)) : std::nullopt;
    }

private:
    void requireObject() const;
    [[noreturn]] void failType(const char *expected) const;

    const nlohmann::json &m_value;
    std::string m_path;
};
