#pragma once

#include <QProcess>
#include <QString>

// The stand-in service with its sample employee, started next to this program, and the program's
// settings pointed at it (host and the throwaway CA). For throwaway sessions only: it writes settings.
class StandinSession
{
public:
    StandinSession() = default;
    StandinSession(const StandinSession &) = delete;
    ~StandinSession();

    // Starts it with the certificates in `certs` (ca.pem, server.pem, server.key); false when it did
    // not start.
    bool start(const QString &certs);
    quint16 port() const { return m_port; }
    // Changes the sample employee's day: "at-work" or "punched-out".
    void setSampleDay(const QString &state);

private:
    QProcess m_process;
    quint16 m_port = 0;
};
