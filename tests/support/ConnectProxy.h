#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// An HTTP proxy of the tests' own on 127.0.0.1, in the test's process: it reads "CONNECT host:port",
// answers 200 and pipes the bytes both ways. It can instead ask for credentials (407) or refuse the
// tunnel (403), and it reports each CONNECT it saw.
class ConnectProxy : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Tunnel, AskForCredentials, Refuse };

    struct Seen
    {
        QString target;               // host:port
        bool withCredentials = false; // the request carried the expected Proxy-Authorization
    };

    explicit ConnectProxy(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    QString name() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    void setMode(Mode mode) { m_mode = mode; }
    // With credentials, a tunnel opens only for a request that carries them (Basic).
    void requireCredentials(const QString &user, const QString &password);
    // The CONNECTs seen since the last call.
    QList<Seen> takeSeen() { return std::exchange(m_seen, {}); }
    QStringList takeTargets() { return targetsOf(takeSeen()); }
    // The hosts the CONNECTs named, each once, in the order first seen (a client that is asked for
    // credentials sends its CONNECT again).
    static QStringList targetsOf(const QList<Seen> &seen);

private:
    void serve(QTcpSocket *client);
    void answer(QTcpSocket *client, const QByteArray &head);

    QTcpServer m_server;
    Mode m_mode = Mode::Tunnel;
    QByteArray m_expectedAuthorization;
    QList<Seen> m_seen;
};
