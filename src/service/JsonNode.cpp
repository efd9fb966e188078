/*
 * Reads a parsed JSON tree strictly, turning a mismatch into a DecodingFailure that names its
 * place. member, optionalMember and elements hand out child nodes whose paths extend the parent's,
 * and the scalar readers check the type before converting. A node refers to its JSON value without
 * copying it, so the parsed document must outlive the nodes.
 */
#include "service/JsonNode.h"

#include <cmath>
#include <cstdint>
#include <limits>

JsonNode::JsonNode(const nlohmann::json &value, std::string path) : m_value(value), m_path(std::move(path)) {}

static std::string childPath(const std::string &parent, const char *key)
{
    // The root's empty path adds no leading dot: "res" comes first, then "res.board".
    return parent.empty() ? std::string(key) : parent + '.' + key;
}

void JsonNode::requireObject() const
{
    if (!m_value.is_object())
        failType("对象");
}

void JsonNode::failType(const char *expected) const
{
    const QString place = m_path.empty() ? QStringLiteral("顶层") : QString::fromStdString(m_path);
    throw DecodingFailure{QStringLiteral("服务返回的数据无法解析：%1 应为%2").arg(place, QString::fromUtf8(expected))};
}

JsonNode JsonNode::member(const char *key) const
{
    std::optional<JsonNode> node = optionalMember(key);
    if (!node)
        throw DecodingFailure{
            QStringLiteral("服务返回的数据无法解析：缺少 %1").arg(QString::fromStdString(childPath(m_path, key)))};
    return *node;
}

std::optional<JsonNode> JsonNode::optionalMember(const char *key) const
{
    // Without this check, find on an array or a text would simply report the end, and a wrong type
    // would pass for an absent member.
    requireObject();
    const auto found = m_value.find(key);
    if (found == m_value.end() || found->is_null())
        return std::nullopt;
    return JsonNode(*found, childPath(m_path, key));
}

QString JsonNode::text() const
{
    if (!m_value.is_string())
        failType("文本");
    return QString::fromStdString(m_value.get_ref<const std::string &>());
}

double JsonNode::number() const
{
    if (!m_value.is_number())
        failType("数字");
    return m_value.get<double>();
}

qint64 JsonNode::integer() const
{
    // Unsigned values come first because is_number_integer is true for them too, and converting
    // one above the qint64 maximum there would wrap to a negative number.
    if (m_value.is_number_unsigned()) {
        const auto value = m_value.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            failType("整数");
        return static_cast<qint64>(value);
    }
    if (m_value.is_number_integer())
        return m_value.get<qint64>();
    if (!m_value.is_number_float())
        failType("整数");
    // The bound used below, 9.0e15, lies under 2^53, up to which a double holds every whole number
    // exactly; 401.5 fails the trunc comparison.
    const double value = m_value.get<double>();
    // A whole value written with a fraction ("401.0") is still an integer.
    if (!std::isfinite(value) || std::trunc(value) != value || std::fabs(value) > 9.0e15)
        failType("整数");
    return static_cast<qint64>(value);
}

bool JsonNode::boolean() const
{
    if (!m_value.is_boolean())
        failType("布尔值");
    return m_value.get<bool>();
}

std::vector<JsonNode> JsonNode::elements() const
{
    if (!m_value.is_array())
        failType("数组");
    std::vector<JsonNode> nodes;
    nodes.reserve(m_value.size());
    // The index goes into the path, so the second element of "days" reports itself as "days[1]".
    for (std::size_t i = 0; i < m_value.size(); ++i)
        nodes.emplace_back(m_value[i], m_path + '[' + std::to_string(i) + ']');
    return nodes;
}
