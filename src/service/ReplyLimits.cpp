/*
 * Watches a reply through a single-shot timer and its download progress; whichever limit is
 * crossed first records its error and aborts the reply.
 */
#include "service/ReplyLimits.h"

#include <QNetworkReply>
#include <QTimer>

ReplyLimits::ReplyLimits(QNetworkReply *reply, std::chrono::milliseconds deadline) : QObject(reply)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, reply] {
        end(reply, {ServiceError::Kind::Transport, QStringLiteral("连接考勤服务超时，请检查网络后重试")});
    });
    timer->start(deadline);
    connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);

    // `total` is the announced length, when there is one: such a reply is ended before its body comes.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // An unknown length arrives as -1 and passes, leaving the received count to catch the
        // excess.
        if (received > maxReplyBytes || total > maxReplyBytes)
            end(reply, {ServiceError::Kind::InvalidResponse,
                        QStringLiteral("服务返回的数据过大（超过 %1 MiB）").arg(maxReplyBytes / (1024 * 1024))});
    });
}

void ReplyLimits::end(QNetworkReply *reply, ServiceError breach)
{
    if (m_breach)
        return;
    // Stored before the abort, because abort emits finished and whoever that wakes may read
    // breach() at once.
    m_breach = std::move(breach);
    if (reply->isRunning())
        reply->abort();
}
