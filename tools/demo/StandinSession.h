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
    // Its address, "127.0.0.1:PORT": where it listens, without a name to look up (a machine without
    // /etc/hosts has no "localhost").
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // Changes the sample employee's day: "at-work" or "punched-out".
    void setSampleDay(const QString &state);

private:
    QProcess m_process;
    quint16 m_port = 0;
};
