#pragma once

#include "JsonLinesProcess.h"

#include <QProcess>
#include <QString>

// A bus of the test's own standing in for the system bus, with our logind peer on it. Start it before
// anything in the test process uses the system bus: it points DBUS_SYSTEM_BUS_ADDRESS there.
class LogindProcess
{
public:
    LogindProcess() = default;
    LogindProcess(const LogindProcess &) = delete;
    ~LogindProcess();

    bool start();
    // PrepareForSleep(true), then PrepareForSleep(false), as around a suspend.
    void sleepAndResume();

private:
    void send(bool sleeping);

    QProcess m_bus;
    JsonLinesProcess m_peer;
};
