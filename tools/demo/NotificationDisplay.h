#pragma once

#include <QByteArray>
#include <QProcess>

// A notification server of ours on the demo's private bus, standing in for the desktop's: each
// notification the tray program shows is printed on the terminal.
class NotificationDisplay
{
public:
    NotificationDisplay() = default;
    NotificationDisplay(const NotificationDisplay &) = delete;
    ~NotificationDisplay();

    // False when it did not start or did not take the server's name on the bus.
    bool start();

private:
    void printNotifications();

    QProcess m_process;
    QByteArray m_buffer;
};
