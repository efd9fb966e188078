#pragma once

#include "JsonLinesProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// Our stand-in Secret Service on the test's private bus (see SecretServicePeer.cpp for its quirks). Every
// wait here serves the event loop, since the program under test talks to it meanwhile.
class SecretServicePeerProcess
{
public:
    // Starts the peer and waits until it owns org.freedesktop.secrets, with the token item holding
    // `token` from the first moment when one is given.
    bool start(const QStringList &quirks = {}, const QString &token = {});
    void stop() { m_process.stop(); }
    void setQuirks(const QStringList &quirks);
    void seed(const QString &collection, const QString &secret, qint64 modified = 0);
    void lock(const QString &collection);
    void unlock(const QString &collection);
    void completePrompts();
    // Every item the service holds, each with its collection, attributes and secret.
    QJsonArray items();
    // The next event of that name, skipping others; empty when none comes within the time.
    QJsonObject waitForEvent(const QString &name, int timeoutMs = 5000);
    // How many events of that name came since the last call (skipping others).
    int count(const QString &name);

private:
    QJsonObject command(const QJsonObject &command, const QString &answer);

    JsonLinesProcess m_process;
    QList<QJsonObject> m_unread;
};
