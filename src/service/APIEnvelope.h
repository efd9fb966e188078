#pragma once

#include "service/Result.h"

#include <QString>

#include <optional>

struct APIError
{
    QString message;
    std::optional<QString> code;
    std::optional<qint64> httpCode;
};

// Every reply of the service, around the payload of its call.
template <typename T>
struct APIEnvelope
{
    bool isSucc = false;
    std::optional<T> res;
    std::optional<APIError> err;

    // The payload when the service succeeded; its refusal otherwise.
    Result<T> outcome() const
    {
        if (isSucc && res)
            return *res;
        return APIErrorType::request(err ? err->message : QStringLiteral("请求失败"));
    }
};
