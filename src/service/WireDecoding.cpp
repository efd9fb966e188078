/*
 * Parses a reply body as JSON and builds the envelope, with its payload and error, from the
 * result. decodeEnvelope() parses the whole document first and then walks it through JsonNode,
 * where the read() specialisations call one another down to the single values. A DecodingFailure
 * thrown anywhere in that walk ends it, and decodeEnvelope() turns it into an error result.
 */
#include "service/WireDecoding.h"

#include "service/JsonNode.h"

using Json = nlohmann::json;

namespace {

// Deeper than any reply of the service; keeps hostile input from costing unbounded work.
constexpr int maxNesting = 64;

ServiceError decodingError(const QString &description)
{
    return {ServiceError::Kind::Decoding, description};
}

// A free function, like the two below, so that JsonNode::optional() can be handed it as the reader
// of a member.
QString readText(const JsonNode &node)
{
    return node.text();
}
double readNumber(const JsonNode &node)
{
    return node.number();
}
bool readBoolean(const JsonNode &node)
{
    return node.boolean();
}

// Has no general body, so each record type needs a specialisation. One must be declared before the
// first use that would instantiate it, hence days before employees, and employees before the
// board.
template <typename T>
T read(const JsonNode &node);

template <>
AttendanceDay read(const JsonNode &node)
{
    AttendanceDay day;
    day.date = node.member("date").text();
    day.first = node.optional<QString>("first", readText);
    day.last = node.optional<QString>("last", readText);
    day.effectiveMinutes = node.optional<double>("effectiveMinutes", readNumber);
    day.totalMinutes = node.member("totalMinutes").number();
    day.annualMinutes = node.optional<double>("annualMinutes", readNumber);
    day.personalMinutes = node.optional<double>("personalMinutes", readNumber);
    day.sickMinutes = node.optional<double>("sickMinutes", readNumber);
    day.compensatoryMinutes = node.optional<double>("compensatoryMinutes", readNumber);
    day.approvedHome = node.optional<bool>("approvedHome", readBoolean);
    day.approvedOut = node.optional<bool>("approvedOut", readBoolean);
    return day;
}

// An exception from one element abandons the whole list, so a caller never gets a shortened one.
template <typename T>
QList<T> readList(const JsonNode &node)
{
    QList<T> list;
    for (const JsonNode &element : node.elements())
        list.append(read<T>(element));
    return list;
}

template <>
Employee read(const JsonNode &node)
{
    return {node.optional<QString>("userId", readText), node.optional<QString>("name", readText),
            readList<AttendanceDay>(node.member("days"))};
}

template <>
AttendanceResponse read(const JsonNode &node)
{
    const JsonNode board = node.member("board");
    return {Board{readList<Employee>(board.member("employeeList"))}};
}

template <>
LoginResult read(const JsonNode &node)
{
    return {Profile{node.member("user").member("name").text()}, node.member("token").text(),
            node.member("expiresAt").text()};
}

template <>
APIError read(const JsonNode &node)
{
    return {node.member("message").text(), node.optional<QString>("code", readText),
            node.optional<qint64>("httpCode", [](const JsonNode &n) { return n.integer(); })};
}

} // namespace

template <typename T>
Result<APIEnvelope<T>> decodeEnvelope(const QByteArray &body)
{
    if (body.isEmpty())
        return decodingError(QStringLiteral("服务返回的数据无法解析：内容为空"));

    bool tooDeep = false;
    // Returning false makes the parser discard values, not fail, so the flag is what reports the
    // excess. The outermost value has depth 0; depth 64 still passes and 65 sets the flag, after
    // which everything else is discarded too.
    const Json::parser_callback_t limitNesting = [&tooDeep](int depth, Json::parse_event_t, Json &) {
        if (depth > maxNesting)
            tooDeep = true;
        return !tooDeep;
    };
    Json document;
    try {
        document = Json::parse(body.cbegin(), body.cend(), limitNesting);
    } catch (const Json::parse_error &error) {
        return decodingError(QStringLiteral("服务返回的数据不是有效的 JSON（第 %1 个字节附近）").arg(error.byte));
    } catch (const Json::out_of_range &) {
        // A number beyond the range of a double, in any member, even one that is never read.
        return decodingError(QStringLiteral("服务返回的数据无法解析：数值超出范围"));
    } catch (const Json::exception &) {
        return decodingError(QStringLiteral("服务返回的数据无法解析"));
    }
    // Must come before the walk: discarded parts would otherwise look like missing members and
    // give a misleading text.
    if (tooDeep)
        return decodingError(QStringLiteral("服务返回的数据无法解析：嵌套层数过多"));

    try {
        const JsonNode root(document, {});
        APIEnvelope<T> envelope;
        envelope.isSucc = root.member("isSucc").boolean();
        // Whether res and err agree with isSucc is not checked here; that is left to the caller.
        envelope.res = root.optional<T>("res", read<T>);
        envelope.err = root.optional<APIError>("err", read<APIError>);
        return envelope;
    } catch (const JsonNode::DecodingFailure &failure) {
        return decodingError(failure.description);
    } catch (const Json::exception &) {
        return decodingError(QStringLiteral("服务返回的数据无法解析"));
    }
}

// The template's body is visible only here, so a new payload type needs an instantiation here and
// its extern declaration in the header.
template Result<APIEnvelope<LoginResult>> decodeEnvelope(const QByteArray &body);
template Result<APIEnvelope<AttendanceResponse>> decodeEnvelope(const QByteArray &body);
