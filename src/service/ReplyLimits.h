#pragma once

#include "service/ServiceError.h"

#include <QObject>

#include <chrono>
#include <optional>

class QNetworkReply;

// Holds one reply of the service to the limits of its call: the reply is ended when the call's
// deadline passes, however the service spaces its bytes, and as soon as it grows beyond
// `maxReplyBytes`, so that a slow or endless reply can neither keep the caller waiting nor fill the
// memory. Lives as a child of the reply.
class ReplyLimits : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;

    ReplyLimits(QNetworkReply *reply, std::chrono::milliseconds deadline);

    // Why the reply was ended, when a limit ended it.
    const std::optional<ServiceError> &breach() const { return m_breach; }

private:
    void end(QNetworkReply *reply, ServiceError breach);

    std::optional<ServiceError> m_breach;
};
