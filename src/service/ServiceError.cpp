/*
 * Pairs each kind with its text; only request() takes the wording from its caller.
 */
#include "service/ServiceError.h"

ServiceError APIErrorType::request(const QString &message)
{
    return {ServiceError::Kind::Request, message};
}

ServiceError APIErrorType::invalidResponse()
{
    return {ServiceError::Kind::InvalidResponse, QStringLiteral("服务返回格式异常")};
}
