/*
 * Gathers the HTTP head of each accepted connection and, when it is a CONNECT that may pass, joins
 * the client to a new upstream socket. serve() collects bytes up to the blank line and hands the
 * head to answer(), which records the target, decides and replies. Both keep their progress in
 * properties on the client socket: "tunnel" once the head is complete, "early" for bytes that came
 * behind it, "tunnelUp" once the upstream has connected. Everything runs on signals, so it needs a
 * running event loop.
 */
#include "ConnectProxy.h"

#include <QTcpSocket>

namespace {

// Far more than any client's CONNECT request.
constexpr qsizetype maxHead = 16 * 1024;

QByteArray headerValue(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Names compare without regard to case, and trimming drops the carriage return left by
        // splitting at the newline.
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

void pipe(QTcpSocket *from, QTcpSocket *to)
{
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    // disconnectFromHost() lets bytes already queued go out before it closes.
    QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
}

} // namespace

ConnectProxy::ConnectProxy(QObject *parent) : QObject(parent)
{
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the test proxy cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection())
            serve(client);
    });
}

void ConnectProxy::requireCredentials(const QString &user, const QString &password)
{
    m_expectedAuthorization = "Basic " + (user + u':' + password).toUtf8().toBase64();
}

QStringList ConnectProxy::targetsOf(const QList<Seen> &seen)
{
    QStringList targets;
    for (const Seen &one : seen)
        targets.append(one.target);
    targets.removeDuplicates();
    return targets;
}

void ConnectProxy::serve(QTcpSocket *client)
{
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    auto *head = new QByteArray;
    connect(client, &QObject::destroyed, this, [head] { delete head; });
    // The head may come in pieces, so it is kept across signals. After it is complete this handler
    // leaves the bytes in the socket for the tunnel.
    connect(client, &QTcpSocket::readyRead, this, [this, client, head] {
        if (client->property("tunnel").toBool())
            return;
        *head += client->readAll();
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end < 0) {
            if (head->size() > maxHead)
                client->abort();
            return;
        }
        client->setProperty("tunnel", true);
        const QByteArray rest = head->mid(end + 4);
        answer(client, head->first(end));
        // Setting this after answer() is early enough, because the upstream connects later, from
        // the event loop.
        if (!rest.isEmpty())
            client->setProperty("early", rest);
    });
}

void ConnectProxy::answer(QTcpSocket *client, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    if (request.size() != 3 || request[0] != "CONNECT") {
        client->write("HTTP/1.1 405 Method Not Allowed\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    const QByteArray authorization = headerValue(lines, "Proxy-Authorization");
    const bool withCredentials = !m_expectedAuthorization.isEmpty() && authorization == m_expectedAuthorization;
    m_seen.append({QString::fromLatin1(request[1]), withCredentials});

    // A missing login is asked for even in Refuse mode; a request that carries it then gets the
    // 403.
    const bool askForCredentials =
        m_mode == Mode::AskForCredentials || (!m_expectedAuthorization.isEmpty() && !withCredentials);
    if (askForCredentials || m_mode == Mode::Refuse) {
        client->write(askForCredentials ? "HTTP/1.1 407 Proxy Authentication Required\r\n"
                                          "Proxy-Authenticate: Basic realm=\"test proxy\"\r\n"
                                        : "HTTP/1.1 403 Forbidden\r\n");
        client->write("Connection: close\r\nContent-Length: 0\r\n\r\n");
        client->disconnectFromHost();
        return;
    }

    // The last colon splits off the port: "localhost:8443" gives "localhost" and 8443.
    const qsizetype colon = request[1].lastIndexOf(':');
    auto *upstream = new QTcpSocket(client);
    upstream->connectToHost(QString::fromLatin1(request[1].first(colon)), request[1].mid(colon + 1).toUShort());
    connect(upstream, &QTcpSocket::connected, client, [client, upstream] {
        client->setProperty("tunnelUp", true);
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        // Early bytes go first, then what has gathered in the socket since, which keeps the
        // client's order.
        upstream->write(client->property("early").toByteArray() + client->readAll());
        pipe(client, upstream);
        pipe(upstream, client);
    });
    // Once the tunnel is up, a 502 would land in the middle of the piped bytes, so later errors
    // write nothing.
    connect(upstream, &QTcpSocket::errorOccurred, client, [client] {
        if (!client->property("tunnelUp").toBool()) {
            client->write("HTTP/1.1 502 Bad Gateway\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            client->disconnectFromHost();
        }
    });
}
