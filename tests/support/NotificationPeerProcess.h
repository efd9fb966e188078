#pragma once

#include "JsonLinesProcess.h"

#include <QJsonObject>
#include <QList>

// Our notification server on the test session's bus, started on demand: answering, or refusing
// every call. It records every Notify call it receives.
class NotificationPeerProcess
{
public:
    enum class Mode { Answering, Failing };

    explicit NotificationPeerProcess(Mode mode = Mode::Answering);

    // The Notify calls received since the last call, each with its arguments.
    QList<QJsonObject> takeNotifications(int waitMs = 200);
    // Serves the event loop until this many notifications wait to be taken.
    bool waitForNotifications(int count, int timeoutMs = 5000);

private:
    void collect(int timeoutMs);

    JsonLinesProcess m_process;
    QList<QJsonObject> m_notifications;
};
